// A loopback relay in front of the web view's DevTools endpoint. Qt's endpoint answers
// Browser.setDownloadBehavior with an error that stops Playwright's connect, so the relay
// answers that one call itself and passes every other message through unchanged.
import http from 'node:http';
import { WebSocketServer, WebSocket } from 'ws';

export async function startRelay(upstreamPort) {
  const server = http.createServer(async (request, response) => {
    try {
      const upstream = await fetch(`http://127.0.0.1:${upstreamPort}${request.url}`);
      let body = await upstream.text();
      // Every WebSocket address the endpoint hands out points at the relay instead.
      body = body.replaceAll(`127.0.0.1:${upstreamPort}`, `127.0.0.1:${server.address().port}`);
      response.writeHead(upstream.status, { 'content-type': 'application/json' });
      response.end(body);
    } catch (error) {
      response.writeHead(502);
      response.end(String(error));
    }
  });
  const sockets = new WebSocketServer({ server });
  sockets.on('connection', (client, request) => {
    const upstream = new WebSocket(`ws://127.0.0.1:${upstreamPort}${request.url}`, {
      perMessageDeflate: false,
      maxPayload: 256 * 1024 * 1024,
    });
    const pending = [];
    upstream.on('open', () => {
      for (const message of pending.splice(0)) upstream.send(message);
    });
    upstream.on('message', (data) => client.send(data.toString()));
    upstream.on('close', () => client.close());
    upstream.on('error', () => client.close());
    client.on('close', () => upstream.close());
    client.on('message', (data) => {
      const text = data.toString();
      const message = JSON.parse(text);
      if (message.method === 'Browser.setDownloadBehavior') {
        const answer = { id: message.id, result: {} };
        if (message.sessionId) answer.sessionId = message.sessionId;
        client.send(JSON.stringify(answer));
        return;
      }
      if (upstream.readyState === WebSocket.OPEN) upstream.send(text);
      else pending.push(text);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    port: server.address().port,
    close: () =>
      new Promise((resolve) => {
        for (const client of sockets.clients) client.terminate();
        sockets.close();
        server.close(resolve);
      }),
  };
}
