// Runs tests/cpu/machine.js in a process of its own, REQUEST as JSON on its
// standard input; resolves to the result it prints last, or to a fault that
// names its exit status when it printed none.
"use strict";
const path = require("path");
const { spawn } = require("child_process");

module.exports = function run_machine(request) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [path.join(__dirname, "machine.js")], { stdio: ["pipe", "pipe", "pipe"] });
    let out = "";
    let err = "";
    child.stdout.on("data", (data) => (out += data));
    child.stderr.on("data", (data) => (err += data));
    child.on("close", (code) => {
      try {
        resolve(JSON.parse(out.trim().split("\n").pop()));
      } catch {
        resolve({ console: "", finished: false, fault: `machine.js ended with status ${code}: ${err.slice(-300)}`, trapped: false });
      }
    });
    child.stdin.end(JSON.stringify(request));
  });
};
