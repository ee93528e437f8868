// Preloaded into node for the wasm unit suites: the page's XML reader uses the browser's DOMParser,
// which node lacks; xmldom's (pinned in tests/web) stands in for it.
"use strict";
const path = require("node:path");
const {DOMParser} = require(path.join(__dirname, "../web/node_modules/@xmldom/xmldom"));
globalThis.DOMParser = DOMParser;
