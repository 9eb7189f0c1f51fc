import { decodeJson, PartJoiner, type Decoded } from './longAnswers';

export interface LongAnswerMessage {
  callId: number;
  text: string;
  /** The answer's rest: join, parse and reply. */
  last: boolean;
}

export interface LongAnswerReply {
  callId: number;
  decoded: Decoded;
}

const joiner = new PartJoiner();

addEventListener('message', ({ data }: MessageEvent<LongAnswerMessage>) => {
  if (!data.last) {
    joiner.add(data.callId, data.text);
    return;
  }
  const reply: LongAnswerReply = {
    callId: data.callId,
    decoded: decodeJson(joiner.take(data.callId, data.text)),
  };
  postMessage(reply);
});
