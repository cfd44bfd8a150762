// One emulated PC in DOSBox-X (the WebAssembly build of the npm package
// "emulators"): node machine.js < JOB, where JOB is JSON with
//   dist     the package's dist/ folder
//   conf     the dosbox.conf text; its [autoexec] runs the test
//   files    { "NAME.COM": "/path/on/the/host", ... } for drive C
//   timeout  seconds before the run counts as hung
// Prints one JSON line: { console, finished, fault, trapped } where console
// is what DOS wrote to the console up to the line "@@END" (every byte below
// 80h; the stream drops the others), finished tells whether that line came,
// fault says what went wrong, if anything did, and trapped whether that was a
// trap of the emulator's WebAssembly code.
"use strict";
const fs = require("fs");
const path = require("path");

// The runs are short: Liftoff's quick compile of the 7.8 MB module pays, and
// TurboFan recompiling it in the background only takes the processor away.
require("v8").setFlagsFromString("--liftoff-only");

const job = JSON.parse(fs.readFileSync(0, "utf8"));
// standard output carries the one result line; the emulator's own messages go to standard error
console.log = console.info = console.warn = console.error;
let console_text = "";
let reported = false;

function report(finished, fault, trapped) {
  if (reported) {
    return;
  }
  reported = true;
  process.stdout.write(JSON.stringify({ console: console_text, finished, fault, trapped }) + "\n", () => process.exit(0));
}

// A fault inside the emulator (a WebAssembly trap) surfaces here, not as a
// rejected promise; its message and the innermost functions, named from the
// package's symbol map, are enough, the minified source is not.
function fault(error) {
  const message = String(error && error.message ? error.message : error);
  const frames = [...String(error && error.stack ? error.stack : "").matchAll(/wasm-function\[(\d+)\]/g)];
  let names = {};
  try {
    const map = fs.readFileSync(path.join(job.dist, "wdosbox-x.js.symbols"), "utf8");
    names = Object.fromEntries(map.split("\n").map((line) => [line.slice(0, line.indexOf(":")), line.slice(line.indexOf(":") + 1)]));
  } catch {}
  const where = frames.slice(0, 3).map((frame) => (names[frame[1]] || `function ${frame[1]}`).replace(/\(.*$/, ""));
  report(false, where.length ? `${message} in ${where.join(" < ")}` : message, error instanceof WebAssembly.RuntimeError);
}
process.on("uncaughtException", fault);
process.on("unhandledRejection", fault);
setTimeout(() => report(false, `no end within ${job.timeout} s: the emulated PC hung`, false), job.timeout * 1000);

require(path.join(job.dist, "emulators.js"));
emulators.pathPrefix = job.dist.endsWith("/") ? job.dist : job.dist + "/";

const init = [{ dosboxConf: job.conf, jsdosConf: { version: emulators.version } }];
for (const [name, file] of Object.entries(job.files)) {
  // a copy with an ArrayBuffer of its own: the emulator takes the whole
  // buffer, and a small Buffer from readFileSync is a slice of a shared pool
  init.push({ path: "c/" + name, contents: new Uint8Array(fs.readFileSync(file)) });
}

emulators.dosboxXNode(init).then((ci) => {
  ci.events().onStdout((text) => {
    console_text += text;
    const end = console_text.indexOf("@@END\r\n");
    if (end >= 0) {
      console_text = console_text.slice(0, end);
      report(true, null, false);
    }
  });
  ci.events().onExit(() => report(false, "the emulator exited before the test ended", false));
}, fault);
