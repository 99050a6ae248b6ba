"""Opens a gallery page in headless Chromium and checks it as a person would see it.

    browser_test.py INDEX_HTML AXE_JS SCREENSHOT [EXPECT_TEXT ...]

Every image must decode (natural width above 0), every audio element must load
with a duration within 5% of its file's (read here from the WAV or Ogg file
itself), the console must show no error, no script may run from the archives'
text, each EXPECT_TEXT must be the whole text of some heading or table cell, and
axe-core must find no serious or critical violation, and at phone width the
page must not scroll sideways. Screenshots of the page's top are kept at
SCREENSHOT (desktop width) and beside it as NAME-phone.png. Prints one line per finding and 'browser: N passed,
0 failed' at the end; exits 1 on any finding.
"""
import os
import struct
import sys
import time
import urllib.parse
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import browser  # noqa: E402

index, axe_js, screenshot = sys.argv[1], sys.argv[2], sys.argv[3]
expected_texts = sys.argv[4:]
folder = os.path.dirname(os.path.abspath(index))
checks = browser.Checks()
check = checks.check


def ogg_duration(path):
    """The last page's granule position over the rate of the Vorbis header."""
    with open(path, 'rb') as f:
        data = f.read()
    header = data.find(b'\x01vorbis')
    rate = struct.unpack_from('<I', data, header + 12)[0]
    last = data.rfind(b'OggS')
    granule = struct.unpack_from('<q', data, last + 6)[0]
    return granule / rate


def file_duration(path):
    if path.lower().endswith('.wav'):
        with wave.open(path, 'rb') as w:
            return w.getnframes() / w.getframerate()
    return ogg_duration(path)


def local_path(url):
    return urllib.parse.unquote(urllib.parse.urlparse(url).path)


started = time.time()
driver = browser.chromium(browser.chromium_options('gallery-browser-'))
try:
    driver.set_script_timeout(60)
    driver.get('file://' + os.path.abspath(index))
    driver.save_screenshot(screenshot)
    # At phone width the page fits across: its tables and sheets scroll within themselves.
    driver.set_window_size(*browser.PHONE_SIZE)
    wide = browser.overflowing(driver)
    check(not wide, 'at phone width the page scrolls sideways: %s' % ', '.join(wide))
    driver.save_screenshot(os.path.splitext(screenshot)[0] + '-phone.png')
    driver.set_window_size(1280, 900)

    # Lazy images load as they come into view; closed details are opened first.
    driver.execute_script("document.querySelectorAll('details').forEach(d => d.open = true);")
    count = driver.execute_script("return document.images.length;")
    for i in range(count):
        driver.execute_script("document.images[arguments[0]].scrollIntoView();", i)
    deadline = time.time() + 30
    pending = count
    while time.time() < deadline:
        pending = driver.execute_script(
            "return [...document.images].filter(i => !i.complete).length;")
        if pending == 0:
            break
        time.sleep(0.2)
    images = driver.execute_script(
        "return [...document.images].map(i => [i.src, i.naturalWidth, i.alt]);")
    check(len(images) > 0, 'the page has no images')
    for src, width, alt in images:
        check(width > 0, 'image does not decode: %s' % src)
        check(bool(alt.strip()), 'image without alt text: %s' % src)

    # Audio: every element's metadata, its duration against the file's.
    driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const players = [...document.querySelectorAll('audio')];
        let left = players.length;
        if (left === 0) done();
        for (const p of players) {
          const settle = () => { if (--left === 0) done(); };
          if (p.readyState >= 1 || p.error) { settle(); continue; }
          p.addEventListener('loadedmetadata', settle, {once: true});
          p.addEventListener('error', settle, {once: true});
          p.load();
        }""")
    players = driver.execute_script(
        "return [...document.querySelectorAll('audio')].map(a => "
        "[a.currentSrc || a.src, a.duration, a.error ? a.error.code : 0, a.getAttribute('aria-label') || '']);")
    check(len(players) > 0, 'the page has no audio players')
    for src, duration, error, label in players:
        path = local_path(src)
        check(error == 0, 'audio does not load (error %s): %s' % (error, src))
        if error == 0:
            expected = file_duration(path)
            check(abs(duration - expected) <= 0.05 * expected,
                  'audio %s lasts %.3f s in the browser, %.3f s in the file' % (src, duration, expected))
        check(bool(label.strip()), 'audio player without a label: %s' % src)

    # The archives' text is shown as text, and no markup of theirs came to life.
    texts = set(driver.execute_script(
        "return [...document.querySelectorAll('h2, td, pre, th')].map(e => e.textContent);"))
    for text in expected_texts:
        check(text in texts, 'no heading or cell shows %r' % text)
    check(driver.execute_script("return document.querySelectorAll('img[src=\"x\"], script').length;") == 0,
          'markup from an archive became an element')

    # Headings in order: no level skipped on the way down.
    levels = driver.execute_script(
        "return [...document.querySelectorAll('h1,h2,h3,h4,h5,h6')].map(h => +h.tagName[1]);")
    check(levels[:1] == [1] and all(b <= a + 1 for a, b in zip(levels, levels[1:])), 'headings skip a level')

    browser.check_axe(driver, axe_js, checks)
    browser.check_console(driver, checks)
finally:
    driver.quit()

sys.exit(checks.finish(started))
