// The results page of a 3D run in headless Chromium: dragging a shape panel turns it and every
// other panel alike, the reset button brings back the drawing the page was written with, and
// without scripts the page shows that drawing with no controls. The morphospace's tick hides its
// ancestors. On a 1280 px screen nothing scrolls sideways, the tables least of all.
//
//   node turn_check.mjs PAGE.html
import { launchBrowser, pageUrl } from "./browser.mjs";

const file = process.argv[2];
if (!file) {
  console.error("usage: node turn_check.mjs PAGE.html");
  process.exit(2);
}

const failures = [];
function check(condition, what) {
  console.log(`${condition ? "ok  " : "FAIL"} ${what}`);
  if (!condition) {
    failures.push(what);
  }
}

// What the panels draw: every line, circle and number, in document order.
async function drawings(page) {
  return page.$$eval("#shapes svg.turnable", (pictures) =>
    pictures.map((svg) =>
      Array.from(svg.querySelectorAll("line, circle, text"))
        .map((e) => e.outerHTML)
        .join("\n"),
    ),
  );
}

async function dragAcross(page, selector, dx, dy) {
  const box = await page.locator(selector).first().boundingBox();
  const x = box.x + box.width / 4;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + dy / 2, { steps: 5 });
  await page.mouse.move(x + dx, y + dy, { steps: 5 });
  await page.mouse.up();
}

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.goto(pageUrl(file));

  const before = await drawings(page);
  check(before.length >= 2, `the page has turnable 3D panels (${before.length})`);
  check(await page.locator("button.turn-reset").isVisible(), "the reset button shows when scripts run");

  await page.locator("#shapes svg.turnable").nth(1).scrollIntoViewIfNeeded();
  await dragAcross(page, "#shapes svg.turnable >> nth=1", 90, 40);
  const turned = await drawings(page);
  check(turned[1] !== before[1], "dragging a panel changes its drawing");
  check(turned.every((drawing, i) => drawing !== before[i]), "every other panel turns with it");
  const wires = await page.$$eval("#shapes g.wire line", (lines) => lines.length);
  check(wires > 0, `the wireframe is drawn (${wires} lines)`);

  // The shapes' saved figure follows the turn: its first landmark moved, still an SVG of its own.
  const savedCircle = () =>
    page.evaluate(() => {
      const link = document.querySelector("#shapes p.svg-download a");
      window.addEventListener("click", (event) => event.preventDefault(), { capture: true, once: true });
      link.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
      const href = link.getAttribute("href");
      const text = decodeURIComponent(escape(atob(href.substring(href.indexOf(",") + 1))));
      const saved = new DOMParser().parseFromString(text, "image/svg+xml");
      const circle = saved.querySelector("g.turn circle");
      return saved.documentElement.localName + " " + circle.getAttribute("cx") + " " + circle.getAttribute("cy");
    });
  const savedTurned = await savedCircle();

  const beforeKeys = await drawings(page);
  await page.locator("#shapes svg.turnable").first().focus();
  await page.keyboard.press("ArrowUp");
  check((await drawings(page))[2] !== beforeKeys[2], "the arrow keys on a panel turn the shapes too");
  await page.locator("button.turn-reset").click();
  const reset = await drawings(page);
  const savedReset = await savedCircle();
  check(savedTurned.startsWith("svg ") && savedTurned !== savedReset, "the saved shapes follow the turn and the reset");
  check(reset.every((drawing, i) => drawing === before[i]), "reset brings back the first drawing exactly");
  check(errors.length === 0, `no script errors${errors.length ? ": " + errors.join("; ") : ""}`);

  const shownAncestors = () =>
    page.$$eval("#morphospace .ancestor", (all) => all.filter((e) => getComputedStyle(e).display !== "none").length);
  const ancestors = await shownAncestors();
  await page.locator("#show-ancestors").uncheck();
  check(ancestors > 0 && (await shownAncestors()) === 0, `unticking hides the ancestors (${ancestors} shown before)`);
  await page.locator("#show-ancestors").check();

  const widths = await page.evaluate(() => ({
    page: document.documentElement.scrollWidth,
    window: window.innerWidth,
    tables: Array.from(document.querySelectorAll("table")).map((table) => ({
      id: table.closest("section") ? table.closest("section").id : "",
      width: table.getBoundingClientRect().width,
      room: (table.closest(".scroll") || table.parentElement).clientWidth,
    })),
  }));
  check(widths.page <= widths.window, `nothing scrolls sideways at 1280 px (${widths.page} px)`);
  for (const table of widths.tables) {
    check(table.width <= table.room + 0.5, `the table in "${table.id}" fits (${table.width} of ${table.room} px)`);
  }
  await page.close();
} finally {
  await browser.close();
}

const still = await launchBrowser({ javaScriptEnabled: false });
try {
  const page = await still.newPage();
  await page.goto(pageUrl(file));
  const circles = await page.$$eval("#shapes circle", (all) => all.length);
  check(circles > 0, `without scripts the shapes are drawn (${circles} landmarks)`);
  check(!(await page.locator("button.turn-reset").isVisible()), "without scripts no reset button shows");
  await page.close();
} finally {
  await still.close();
}

if (failures.length > 0) {
  console.error(`${failures.length} check(s) failed`);
  process.exit(1);
}
console.log("the results page turns, resets and fits");
