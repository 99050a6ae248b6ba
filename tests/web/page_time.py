"""The viewer page's time to show an archive, in headless Chromium over http:
from the archive chosen in the file input to its list of entries drawn (the
first rows of its table in the page), the median of a few runs, each in a fresh
page, the file chosen as soon as the page has loaded. scripts/bench.sh prints it through scripts/test-web.sh --speed.

    page_time.py VIEWER-FOLDER ARCHIVE [RUNS]

Prints "SECONDS ENTRIES".
"""
import functools
import http.server
import os
import statistics
import sys
import threading

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import browser  # noqa: E402

viewer, archive = sys.argv[1], os.path.abspath(sys.argv[2])
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Quiet, directory=viewer))
threading.Thread(target=server.serve_forever, daemon=True).start()
driver = browser.chromium(browser.chromium_options('viewer-time-'))
times = []
entries = 0
try:
    for _ in range(runs):
        driver.get('http://127.0.0.1:%d/index.html' % server.server_address[1])
        # The file is chosen as soon as the page has loaded, so the module's
        # start in the worker counts too. The first row drawn stops the clock.
        driver.execute_script("""
            window.shownAt = null;
            new MutationObserver((changes, observer) => {
              if (document.querySelector('#archives > section tbody tr, #archives > section .error')) {
                window.shownAt = performance.now();
                observer.disconnect();
              }
            }).observe(document.getElementById('archives'), {childList: true, subtree: true});
            window.chosenAt = performance.now();""")
        driver.find_element(By.ID, 'files').send_keys(archive)
        WebDriverWait(driver, 120, poll_frequency=0.05).until(lambda d: d.execute_script("return window.shownAt !== null;"))
        times.append(driver.execute_script("return (window.shownAt - window.chosenAt) / 1000;"))
        entries = int(driver.execute_script(
            "return document.querySelector('#archives > section p').textContent.split(' ')[0];") or 0)
finally:
    driver.quit()
    server.shutdown()
print('%.3f %d' % (statistics.median(times), entries))
