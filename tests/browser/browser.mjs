// Starts the Chromium found on PATH (or named by CHROMIUM) headless, for the checks and pictures
// of the results page: no network, no first-run work, a new empty profile each time.
import { chromium } from "playwright-core";
import { accessSync, constants, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { delimiter, join } from "node:path";

function chromiumPath() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const folder of (process.env.PATH || "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error("Chromium was not found on PATH: install it (sh scripts/setup.sh browser) or set CHROMIUM");
}

// Chromium's sandbox stays on but for root, whom it refuses to start for.
export async function launchBrowser(options = {}) {
  const profile = mkdtempSync(join(tmpdir(), "vorlan-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
    chromiumSandbox: !(process.getuid && process.getuid() === 0),
    viewport: { width: 1280, height: 900 },
    offline: true,
    ...options,
  });
  // The profile is removed once Chromium has closed it.
  const close = context.close.bind(context);
  context.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  };
  return context;
}

export function pageUrl(path) {
  return new URL(path, `file://${process.cwd()}/`).href;
}
