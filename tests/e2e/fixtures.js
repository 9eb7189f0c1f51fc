// Preview fixtures made at test time: a PNG, an H.264 MP4 and a VP9 WebM from ffmpeg's test
// source, and a one-page PDF written out directly.
import { execFileSync } from 'node:child_process';
import { appendFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';

function ffmpeg(...args) {
  execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args], { stdio: 'inherit' });
}

/** A one-page PDF with a line of text, its cross-reference table at the right offsets. */
export function minimalPdf(text) {
  const stream = `BT /F1 24 Tf 72 720 Td (${text.replace(/[()\\]/g, '\\$&')}) Tj ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let body = '%PDF-1.4\n';
  const offsets = objects.map((object, i) => {
    const at = body.length;
    body += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return at;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const at of offsets) body += `${String(at).padStart(10, '0')} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return body;
}

const source = (seconds) => ['-f', 'lavfi', '-i', `testsrc=size=320x240:rate=15:duration=${seconds}`];

export function writePng(file) {
  ffmpeg(...source(1), '-frames:v', '1', file);
}

export function writeMp4(file, seconds = 1) {
  ffmpeg(...source(seconds), '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-movflags', '+faststart', file);
}

/** An MP4 of `bytes` in all: a short clip, then a free box (which players skip) filling it up. */
export function writeLargeMp4(file, bytes) {
  writeMp4(file);
  const box = bytes - statSync(file).size;
  const header = Buffer.alloc(8);
  header.writeUInt32BE(box, 0);
  header.write('free', 4, 'latin1');
  appendFileSync(file, Buffer.concat([header, Buffer.alloc(box - 8)]));
}

export function writeWebm(file, seconds = 1) {
  ffmpeg(...source(seconds), '-c:v', 'libvpx-vp9', '-b:v', '200k', file);
}

export function writePdf(file, text = 'KavoSearch preview') {
  writeFileSync(file, minimalPdf(text), 'latin1');
}

/** The fixture files of the preview tests, in `dir`. */
export function writePreviewFixtures(dir) {
  writePng(path.join(dir, 'pane-image.png'));
  writeMp4(path.join(dir, 'pane-clip.mp4'));
  writeWebm(path.join(dir, 'pane-clip.webm'));
  writePdf(path.join(dir, 'pane-doc.pdf'));
}
