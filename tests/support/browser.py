"""What the browser tests share: headless Chromium, the tally of checks, and
the checks every page must pass (axe-core, the console).

    import browser                      # with tests/support on sys.path
    checks = browser.Checks()
    driver = browser.chromium('gallery-browser-')
    ...
    checks.check(ok, 'what failed')
    browser.check_axe(driver, axe_js, checks, 'label: ')
    browser.check_console(driver, checks, 'label: ')
    sys.exit(checks.finish(started))
"""
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# The phone width the pages are looked at (and shot) at, beside a desktop one.
PHONE_SIZE = (390, 844)


class Checks:
    """Counts the checks passed and prints each one failed."""

    def __init__(self):
        self.passed = 0
        self.failures = []

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failures.append(what)
            print('FAIL', what)
        return ok

    def finish(self, started):
        """Prints the summary; the exit status: 1 on any failure."""
        print('browser: %.1f s' % (time.time() - started))
        print('browser: %d passed, %d failed' % (self.passed, len(self.failures)))
        return 1 if self.failures else 0


def chromium_options(profile_prefix, window=(1280, 900)):
    """Headless Chromium, its own profile, no network of its own, sound that
    starts without a gesture, and the console kept for check_console."""
    options = webdriver.ChromeOptions()
    options.binary_location = '/usr/bin/chromium'
    profile = tempfile.mkdtemp(prefix=profile_prefix)
    for flag in ('--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required',
                 '--window-size=%d,%d' % window, '--user-data-dir=' + profile):
        options.add_argument(flag)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    return options


def chromium(options):
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


def check_axe(driver, axe_js, checks, label=''):
    """axe-core over the page as it stands: every finding printed, none serious or critical."""
    with open(axe_js, encoding='utf-8') as f:
        driver.execute_script(f.read())
    result = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        axe.run(document, {resultTypes: ['violations'], preload: false}).then(r => done(r.violations.map(
            v => [v.id, v.impact, v.nodes.length, v.help]))).catch(e => done([['axe failed', 'critical', 0, String(e)]]));""")
    for rule, impact, nodes, help_text in result:
        print('axe: %s%s (%s) on %d elements: %s' % (label, rule, impact, nodes, help_text))
        checks.check(impact not in ('serious', 'critical'), '%saxe-core: %s is %s' % (label, rule, impact))


def check_console(driver, checks, label=''):
    """No error on the console since the last look (a policy violation is one)."""
    for entry in driver.get_log('browser'):
        checks.check(entry['level'] != 'SEVERE', '%sconsole: %s' % (label, entry['message']))


def overflowing(driver):
    """When the page scrolls sideways: the elements past the window's edge that
    no scrolling box holds (an absolutely placed one escapes a box that is not
    positioned), by tag, id and class; [] when the page fits."""
    return driver.execute_script("""
        const width = document.documentElement.clientWidth;
        if (document.documentElement.scrollWidth <= width + 1) return [];
        const held = e => {
          for (let p = e.parentElement; p && p !== document.body; p = p.parentElement)
            if (getComputedStyle(p).overflowX !== 'visible') return true;
          return false;
        };
        const past = [...document.querySelectorAll('body *')].filter(e => e.getBoundingClientRect().right > width + 1);
        const loose = past.filter(e => !held(e) || getComputedStyle(e).position === 'absolute');
        return (loose.length ? loose : past).slice(0, 5).map(e => e.tagName.toLowerCase() + (e.id ? '#' + e.id : '') +
            (e.className && typeof e.className === 'string' ? '.' + e.className : ''));""")
