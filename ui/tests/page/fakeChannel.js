// Injected before the page's own scripts: a stand-in for the framework's web channel that
// answers each command from the scenario in window.__fakeScenario and records every call.
//   reply: { value } answers, { error } fails with that text, { hold: true } waits for answer().
//   { partChars: n } beside them sends the answer as the framework sends a long one: in parts of
//   n characters, each in a later task of its own, then the rest.
//   A list of replies is used in turn, its last one for every further call.
(() => {
  const scenario = window.__fakeScenario ?? { replies: {} };
  const calls = [];
  const used = {};
  const answered = new Set();
  const answerParts = new Set();
  const events = new Set();

  const send = (callId, reply) => {
    const ok = !('error' in reply);
    const payload = JSON.stringify((ok ? reply.value : reply.error) ?? null);
    if (reply.partChars === undefined) {
      for (const callback of [...answered]) callback(callId, ok, payload);
      return;
    }
    const turn = (at) => {
      if (at + reply.partChars >= payload.length) {
        for (const callback of [...answered]) callback(callId, ok, payload.slice(at));
        return;
      }
      for (const callback of [...answerParts])
        callback(callId, payload.slice(at, at + reply.partChars));
      setTimeout(() => turn(at + reply.partChars), 0);
    };
    setTimeout(() => turn(0), 0);
  };

  const replyFor = (command) => {
    const reply = scenario.replies[command];
    if (!Array.isArray(reply)) return reply;
    used[command] = (used[command] ?? -1) + 1;
    return reply[Math.min(used[command], reply.length - 1)];
  };

  const kavo = {
    invoke(callId, command, argsJson) {
      const call = { callId, command, args: JSON.parse(argsJson) };
      calls.push(call);
      const reply = replyFor(command) ?? { error: `No fake reply for ${command}` };
      if (reply.hold) return;
      queueMicrotask(() => send(callId, reply));
    },
    pageReady() {
      window.__fake.ready = true;
    },
    answerPart: { connect: (f) => answerParts.add(f), disconnect: (f) => answerParts.delete(f) },
    answered: { connect: (f) => answered.add(f), disconnect: (f) => answered.delete(f) },
    event: { connect: (f) => events.add(f), disconnect: (f) => events.delete(f) },
  };

  window.__fake = {
    ready: false,
    calls,
    /** Answers the index-th call of a command that was held. */
    answer(command, index, reply) {
      const call = calls.filter((c) => c.command === command)[index];
      if (!call) throw new Error(`no call ${index} of ${command}`);
      send(call.callId, reply);
    },
    emit(name, payload) {
      for (const callback of [...events]) callback(name, JSON.stringify(payload));
    },
  };
  window.qt = { webChannelTransport: {} };
  window.QWebChannel = function QWebChannel(transport, ready) {
    queueMicrotask(() => ready({ objects: { kavo } }));
  };
})();
