import { blobOfDataUrl } from './dataUrlBlob';

export interface BlobRequest {
  id: number;
  dataUrl: string;
}

export interface BlobAnswer {
  id: number;
  blob: Blob | null;
}

addEventListener('message', (event: MessageEvent<BlobRequest>) => {
  const { id, dataUrl } = event.data;
  const answer: BlobAnswer = { id, blob: blobOfDataUrl(dataUrl) };
  postMessage(answer);
});
