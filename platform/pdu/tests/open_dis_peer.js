// DIS peer for the codec tests, on the open-dis package.
//   decode: reads one hex-encoded PDU per line on stdin, prints its fields as "path=value" lines, one
//           block per PDU ending with "--" (or "error=<text>" when open-dis refuses it).
//   encode: prints one hex-encoded PDU per line, built with the values the tests expect back.
'use strict';
const path = require('path');
const root = process.env.QUORVIS_SOURCE_DIR || path.join(__dirname, '..', '..', '..');
const dis = require(path.join(root, 'tools/open-dis/node_modules/open-dis/dist/dis7.min.js'));

function flatten(value, prefix, out) {
  if (value === null || value === undefined) return;
  if (typeof value === 'object' && typeof value.toString === 'function' && value.constructor &&
      value.constructor.name === 'Long') {
    out.push(prefix + '=' + value.toString());
  } else if (Array.isArray(value)) {
    value.forEach((v, i) => flatten(v, prefix + '.' + i, out));
  } else if (typeof value === 'object') {
    for (const key of Object.keys(value)) flatten(value[key], prefix ? prefix + '.' + key : key, out);
  } else if (typeof value !== 'function') {
    out.push(prefix + '=' + value);
  }
}

function decode() {
  const lines = require('fs').readFileSync(0, 'utf8').split('\n').filter((l) => l.trim().length > 0);
  const factory = new dis.PduFactory();
  for (const line of lines) {
    const bytes = Buffer.from(line.trim(), 'hex');
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);
    try {
      const out = [];
      flatten(factory.createPdu(buffer), '', out);
      console.log(out.join('\n'));
    } catch (e) {
      console.log('error=' + String(e && e.message ? e.message : e).replace(/\n/g, ' '));
    }
    console.log('--');
  }
}

function emit(pdu) {
  const buffer = new ArrayBuffer(8192);
  const stream = new dis.OutputStream(buffer);
  pdu.encodeToBinary(stream);
  const bytes = Buffer.from(stream.toByteArray());
  bytes.writeUInt16BE(bytes.length, 8);
  console.log(bytes.toString('hex'));
}

function encode() {
  const es = new dis.EntityStatePdu();
  es.exerciseID = 12;
  es.entityID.siteID = 5;
  es.entityID.applicationID = 6;
  es.entityID.entityID = 7;
  es.forceId = 2;
  es.entityType.entityKind = 1;
  es.entityType.domain = 1;
  es.entityType.country = 225;
  es.entityLinearVelocity.x = 1.5;
  es.entityLinearVelocity.y = -2.5;
  es.entityLinearVelocity.z = 0.25;
  es.entityLocation.x = -2430000.125;
  es.entityLocation.y = -4700000.5;
  es.entityLocation.z = 3540000.75;
  es.entityOrientation.psi = 0.5;
  es.marking.characterSet = 1;
  es.marking.characters = [66, 85, 71, 71, 89, 0, 0, 0, 0, 0, 0];
  emit(es);

  const det = new dis.DetonationPdu();
  det.exerciseID = 12;
  det.firingEntityID.siteID = 5;
  det.firingEntityID.applicationID = 6;
  det.firingEntityID.entityID = 8;
  det.locationInWorldCoordinates.x = 100.5;
  det.locationInWorldCoordinates.y = 200.25;
  det.locationInWorldCoordinates.z = 300.125;
  det.descriptor.warhead = 1000;
  det.descriptor.fuse = 1100;
  det.descriptor.quantity = 1;
  det.detonationResult = 3;
  emit(det);

  const sr = new dis.StartResumePdu();
  sr.exerciseID = 12;
  sr.originatingEntityID.siteID = 5;
  sr.originatingEntityID.applicationID = 6;
  sr.originatingEntityID.entityID = 7;
  sr.realWorldTime.hour = 493000;
  sr.realWorldTime.timePastHour.timestamp = 1000;
  sr.simulationTime.hour = 5;
  sr.simulationTime.timePastHour.timestamp = 7446;
  sr.requestID = 9;
  emit(sr);

  const sf = new dis.StopFreezePdu();
  sf.exerciseID = 12;
  sf.reason = 1;
  sf.frozenBehavior = 0;
  sf.requestID = 10;
  emit(sf);

  const arr = new dis.ActionRequestReliablePdu();
  arr.exerciseID = 12;
  arr.originatingEntityID.siteID = 5;
  arr.receivingEntityID.applicationID = 65535;
  arr.requiredReliabilityService = 1;
  arr.requestID = 11;
  arr.actionID = 22;
  emit(arr);

  const response = new dis.ActionResponsePdu();
  response.exerciseID = 12;
  response.originatingEntityID.entityID = 3;
  response.receivingEntityID.siteID = 4;
  response.requestID = 33;
  response.requestStatus = 4;
  emit(response);
}

if (process.argv[2] === 'decode') decode();
else if (process.argv[2] === 'encode') encode();
else {
  console.error('usage: open_dis_peer.js decode|encode');
  process.exit(2);
}
