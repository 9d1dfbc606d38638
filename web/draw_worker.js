// The drawing of scores, off the page's main thread: Verovio loads here
// once, and each request ({id, key, name, bytes, page}) is answered with
// the page drawn ({id, svg, pages}) or the reason it cannot be ({id, error}).
'use strict';
importScripts('dist/verovio-toolkit-wasm.js', 'draw.js');

const draw = makeDrawer();
onmessage = async ({ data }) => postMessage({ id: data.id, ...(await draw(data)) });
