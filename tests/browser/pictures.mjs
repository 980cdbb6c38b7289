// The pictures of the results page in docs/, remade from a run's page in headless Chromium at
// 1280 px: a section as the screen shows it (3D shapes turned a little first, to show their depth),
// or the whole page printed to an A4 PDF (pdftoppm turns its pages into pictures).
//
//   node pictures.mjs PAGE.html top OUT.png         the first 1400 px of the page
//   node pictures.mjs PAGE.html section ID OUT.png
//   node pictures.mjs PAGE.html print OUT.pdf
import { launchBrowser, pageUrl } from "./browser.mjs";

const [file, what, ...rest] = process.argv.slice(2);
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(pageUrl(file));
  if (what === "top") {
    await page.screenshot({ path: rest[0], clip: { x: 0, y: 0, width: 1280, height: 1400 }, fullPage: true });
  } else if (what === "section") {
    const [id, out] = rest;
    const section = page.locator(`section#${id}`);
    // Only 3D shapes turn: a page of 2D shapes is pictured as it is.
    if (id === "shapes" && (await page.locator("#shapes svg.turnable").count()) > 0) {
      const panel = page.locator("#shapes svg.turnable").first();
      const box = await panel.boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width / 2 + 60, box.y + box.height / 2 - 25, { steps: 8 });
      await page.mouse.up();
    }
    const top = await section.evaluate((element) => element.getBoundingClientRect().top + window.scrollY);
    const height = await section.evaluate((element) => element.getBoundingClientRect().height);
    await page.screenshot({
      path: out,
      fullPage: true,
      clip: { x: 0, y: top - 8, width: 1280, height: Math.min(height + 16, 1400) },
    });
  } else if (what === "print") {
    await page.emulateMedia({ media: "print" });
    await page.pdf({ path: rest[0], format: "A4", printBackground: true });
  } else {
    console.error("usage: node pictures.mjs PAGE.html top OUT.png | section ID OUT.png | print OUT.pdf");
    process.exit(2);
  }
} finally {
  await browser.close();
}
