// A DIS station on open-dis for the endpoint tests, on loopback only.
//   send <port>: sends one Entity State PDU (entity 5/6/7 at a fixed position) to 127.0.0.1:<port>.
//   receive <port> <timeout ms>: binds 127.0.0.1:<port>, prints "ready", then the fields of the first PDU
//     that arrives as "path=value" lines (or "timeout").
'use strict';
const path = require('path');
const dgram = require('dgram');
const root = process.env.QUORVIS_SOURCE_DIR || path.join(__dirname, '..', '..');
const dis = require(path.join(root, 'tools/open-dis/node_modules/open-dis/dist/dis7.min.js'));

function flatten(value, prefix, out) {
  if (value === null || value === undefined || typeof value === 'function') return;
  if (Array.isArray(value)) value.forEach((v, i) => flatten(v, prefix + '.' + i, out));
  else if (typeof value === 'object') {
    for (const key of Object.keys(value)) flatten(value[key], prefix ? prefix + '.' + key : key, out);
  } else out.push(prefix + '=' + value);
}

const [mode, portText, timeoutText] = process.argv.slice(2);
const port = Number(portText);
const socket = dgram.createSocket('udp4');

if (mode === 'send') {
  const es = new dis.EntityStatePdu();
  es.exerciseID = 3;
  es.entityID.siteID = 5;
  es.entityID.applicationID = 6;
  es.entityID.entityID = 7;
  es.forceId = 1;
  es.entityLocation.x = 1234.5;
  es.entityLocation.y = -6789.25;
  es.entityLocation.z = 42.125;
  const stream = new dis.OutputStream(new ArrayBuffer(1024));
  es.encodeToBinary(stream);
  const bytes = Buffer.from(stream.toByteArray());
  bytes.writeUInt16BE(bytes.length, 8);
  socket.send(bytes, port, '127.0.0.1', () => socket.close());
} else if (mode === 'receive') {
  const timer = setTimeout(() => {
    console.log('timeout');
    socket.close();
  }, Number(timeoutText));
  socket.on('message', (message) => {
    clearTimeout(timer);
    const buffer = message.buffer.slice(message.byteOffset, message.byteOffset + message.length);
    const out = ['bytes=' + message.length];
    try {
      flatten(new dis.PduFactory().createPdu(buffer), '', out);
    } catch (e) {
      out.push('error=' + e.message);
    }
    console.log(out.join('\n'));
    socket.close();
  });
  socket.bind(port, '127.0.0.1', () => console.log('ready'));
} else {
  console.error('usage: open_dis_udp_peer.js send <port> | receive <port> <timeout ms>');
  process.exit(2);
}
