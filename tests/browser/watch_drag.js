// Drives Debian's Chromium against a running `sakit watch`: a save shows in
// the open page, a dragged process gets `at X Y` in the model, a double
// click takes it away. Prints one line per step; exits 1 on any failure.
//
//   node watch_drag.js URL MODEL_PATH      (SAKIT_PUPPETEER: puppeteer-core)
const fs = require('fs');
const puppeteer = require(process.env.SAKIT_PUPPETEER);
const [url, modelPath] = process.argv.slice(2);

async function until(check, what) {
  for (let i = 0; i < 150; ++i) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error('timed out waiting for ' + what);
}

(async () => {
  const browser = await puppeteer.launch({
    executablePath: process.env.SAKIT_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1400, height: 1000});
    await page.goto(url + 'diagram-0.html', {waitUntil: 'load'});
    const original = fs.readFileSync(modelPath, 'utf8');

    // The waits are generous: under the test build's sanitizers, beside
    // other tests on a busy machine, ten seconds were once not enough.
    fs.writeFileSync(modelPath, original + 'process 7 "Audit"\n');
    await page.waitForFunction(() => document.body.innerHTML.includes('Audit'), {timeout: 30000});
    console.log('save shown');

    // A page may reload once more after a save (the editor's save can come
    // as two events): a drag that a reload cut short is made again.
    const isPinned = () => /process 1 "Check application" at \d+ \d+\n/.test(
        fs.readFileSync(modelPath, 'utf8'));
    for (let attempt = 0; attempt < 5 && !isPinned(); ++attempt) {
      await new Promise((r) => setTimeout(r, 300));
      const circle = await page.waitForSelector('g.obj[id="1"] circle');
      const box = await circle.boundingBox();
      const x = box.x + box.width / 2, y = box.y + box.height / 2;
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + 60, y + 40, {steps: 8});
      await page.mouse.up();
      try { await until(isPinned, 'the pin in the model'); } catch (e) { /* again */ }
    }
    await until(isPinned, 'the pin in the model');
    const pinned = fs.readFileSync(modelPath, 'utf8');
    console.log('pinned: ' + pinned.split('\n').find((l) => l.startsWith('process 1')));
    const rest = pinned.replace(/ at \d+ \d+\n/, '\n');
    if (rest !== original + 'process 7 "Audit"\n') throw new Error('other bytes changed');

    // The page comes back with the shape where it was put; a double click
    // there unpins it.
    await page.waitForFunction(() => !document.querySelector('g.obj[id="1"]').hasAttribute(
        'transform'), {timeout: 30000});
    const unpinned = () => !/ at \d+ \d+/.test(fs.readFileSync(modelPath, 'utf8'));
    for (let attempt = 0; attempt < 5 && !unpinned(); ++attempt) {
      await new Promise((r) => setTimeout(r, 300));
      const again = await (await page.waitForSelector('g.obj[id="1"] circle')).boundingBox();
      await page.mouse.click(again.x + again.width / 2, again.y + again.height / 2, {count: 2});
      try { await until(unpinned, 'the unpin'); } catch (e) { /* again */ }
    }
    await until(unpinned, 'the unpin');
    console.log('unpinned');
  } finally {
    await browser.close();
  }
})().catch((e) => {
  console.error(String(e));
  process.exit(1);
});
