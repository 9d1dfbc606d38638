// Drawing a score's page with Verovio: used in the drawing worker, or on the
// page itself where workers cannot start (a page opened from a file).
'use strict';

// A toolkit, once Verovio's module has started on its own.
function verovioToolkit() {
  return new Promise((resolve) => {
    const attempt = () => {
      try {
        resolve(new verovio.toolkit());
      } catch {
        setTimeout(attempt, 50);
      }
    };
    attempt();
  });
}

// A score's text, read by its byte order mark (UTF-16 either way, else UTF-8).
function scoreText(bytes) {
  const encoding = bytes[0] === 0xff && bytes[1] === 0xfe ? 'utf-16le'
    : bytes[0] === 0xfe && bytes[1] === 0xff ? 'utf-16be' : 'utf-8';
  return new TextDecoder(encoding).decode(bytes);
}

// A function that draws page `page` of the score `name` (`bytes`), known by
// `key`, as {svg, pages}, or says why it cannot: {error}.
function makeDrawer() {
  const ready = verovioToolkit();
  let loaded = null;  // the score loaded now: its key and page count
  return async ({ key, name, bytes, page }) => {
    const toolkit = await ready;
    try {
      if (!loaded || loaded.key !== key) {
        loaded = null;
        toolkit.setOptions({ pageWidth: 2100, pageHeight: 2970, scale: 30, adjustPageHeight: true,
                            svgFormatRaw: true, removeIds: true });
        const ok = /\.mxl$/i.test(name) ? toolkit.loadZipDataBuffer(bytes.slice().buffer)
                                        : toolkit.loadData(scoreText(bytes));
        if (!ok) throw new Error('the drawing library could not read it');
        loaded = { key, pages: toolkit.getPageCount() };
      }
      if (loaded.pages === 0) throw new Error('it has no page to draw');
      return { svg: toolkit.renderToSVG(Math.min(page, loaded.pages)), pages: loaded.pages };
    } catch (error) {
      return { error: error && error.message ? error.message : String(error) };
    }
  };
}
