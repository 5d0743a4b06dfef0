// Helpers of the WebAssembly module's own code (png_writer_web.cpp, sha256_node.cpp), in the
// module's script ahead of the generated code. They use what the host offers: Node's crypto and
// zlib modules, or the browser's CompressionStream.

const orbiloOnNode = typeof process === 'object' && typeof process.versions === 'object' &&
                     typeof process.versions.node === 'string';

// Writes the 64 hex digits of data's SHA-256 and a zero at out; 0 where there is no digest.
function orbiloSha256Hex(data, out) {
  if (!orbiloOnNode)
    return 0;
  const hex = require('crypto').createHash('sha256').update(data).digest('hex');
  for (let i = 0; i < 64; i++)
    HEAPU8[out + i] = hex.charCodeAt(i);
  HEAPU8[out + 64] = 0;
  return 1;
}

const orbiloCrcTable = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++)
      c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function orbiloCrc32(bytes) {
  let c = 0xFFFFFFFF;
  for (let i = 0; i < bytes.length; i++)
    c = orbiloCrcTable[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

// The zlib stream of raw (RFC 1950, as PNG's image data wants it), or null.
async function orbiloDeflate(raw) {
  if (orbiloOnNode)
    return new Uint8Array(require('zlib').deflateSync(raw, {level: 9}));
  if (typeof CompressionStream !== 'function')
    return null;
  const stream = new Blob([raw]).stream().pipeThrough(new CompressionStream('deflate'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// A whole PNG file: IHDR, PLTE for an indexed picture, pHYs with the pixel aspect (a pixel's width
// to height is the y density to the x density), IDAT and IEND.
async function orbiloEncodePng(raw, width, height, colorType, palette, aspectX, aspectY) {
  const data = await orbiloDeflate(raw);
  if (!data)
    return null;
  const chunks = [];
  const chunk = (type, body) => {
    const bytes = new Uint8Array(12 + body.length);
    const view = new DataView(bytes.buffer);
    view.setUint32(0, body.length);
    for (let i = 0; i < 4; i++)
      bytes[4 + i] = type.charCodeAt(i);
    bytes.set(body, 8);
    view.setUint32(8 + body.length, orbiloCrc32(bytes.subarray(4, 8 + body.length)));
    chunks.push(bytes);
  };
  const header = new Uint8Array(13);
  const headerView = new DataView(header.buffer);
  headerView.setUint32(0, width);
  headerView.setUint32(4, height);
  header[8] = 8;  // bits per sample; compression, filter and interlace methods stay 0
  header[9] = colorType;
  chunk('IHDR', header);
  if (palette)
    chunk('PLTE', palette);
  const physical = new Uint8Array(9);
  const physicalView = new DataView(physical.buffer);
  physicalView.setUint32(0, aspectY);
  physicalView.setUint32(4, aspectX);
  chunk('pHYs', physical);
  chunk('IDAT', data);
  chunk('IEND', new Uint8Array(0));
  const signature = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
  const file = new Uint8Array(8 + chunks.reduce((sum, c) => sum + c.length, 0));
  file.set(signature, 0);
  let at = 8;
  for (const c of chunks) {
    file.set(c, at);
    at += c.length;
  }
  return file;
}
