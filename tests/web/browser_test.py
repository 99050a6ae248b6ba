"""The viewer page in headless Chromium, as a person uses it.

    browser_test.py WEB-BUILD ARCHIVE-FOLDER OUTPUT-FOLDER AXE_JS

WEB-BUILD is build-web (viewer/ and velmark-viewer.html in it); ARCHIVE-FOLDER
holds the archives beside velmark's files of them, ARCHIVE.message for one
velmark refused, and listing.json, what `lbxtool list --json` says of them.
The page is opened twice: viewer/ over http from a loopback server, and the
one-file page from disk (viewer/ from disk must point to it). Each time every archive goes in through the file
input, and the checks are: every entry listed with lbxtool's kind, offset,
size and file names; every entry shown with the files velmark wrote, byte for
byte (the terrain sheet, whose numbers the browser writes, by size); every
frame of every picture on the canvas as velmark's BMP has it (magenta where
the canvas is transparent); every sound's length in the browser that of
velmark's WAV file, every song's that of velmark's MIDI file (read by mido);
an archive's zip holding velmark's files; the damaged archive's message;
the archive of a hostile name shown as text; no request for anything but the
page's own files; no console error (a policy violation is one); no serious
axe-core finding; at phone width, no sideways scrolling of the page.
Screenshots at desktop and phone widths go to OUTPUT-FOLDER.
Prints a line per failure; exits 1 on any.
"""
import base64
import functools
import http.server
import io
import json
import os
import sys
import tempfile
import threading
import time
import wave
import zipfile

import mido
from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import browser  # noqa: E402

web, archive_folder, output_folder, axe_js = sys.argv[1:5]
checks = browser.Checks()
check = checks.check


def outputs_text(names):
    if not names:
        return '-'
    if len(names) <= 2:
        return ' '.join(names)
    return '%s .. %s (%d files)' % (names[0], names[-1], len(names))


archives = sorted(name for name in os.listdir(archive_folder) if name.upper().endswith('.LBX'))
with open(os.path.join(archive_folder, 'listing.json'), encoding='utf-8') as f:
    listing = {item['archive']: item['entries'] for item in json.load(f)['archives']}
refused = {}
for name in archives:
    path = os.path.join(archive_folder, name + '.message')
    if os.path.exists(path):
        with open(path, encoding='utf-8') as f:
            refused[name] = f.read().strip().removeprefix('Velmark: ')


def velmark_file(name):
    with open(os.path.join(archive_folder, name), 'rb') as f:
        return f.read()


# The loopback server, which notes every path asked for.
requested = []


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        requested.append(self.path)


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0),
                                         functools.partial(Handler, directory=os.path.join(web, 'viewer')))
threading.Thread(target=server.serve_forever, daemon=True).start()

downloads = tempfile.mkdtemp(prefix='viewer-downloads-')
options = browser.chromium_options('viewer-browser-')


def wait_for(driver, script, what, seconds=30):
    try:
        return WebDriverWait(driver, seconds, poll_frequency=0.1).until(lambda d: d.execute_script(script))
    except Exception:
        check(False, 'timed out waiting for ' + what)
        return None


def show_entry(driver, archive_section, index):
    """Clicks the entry's Show button; waits for its files or its error."""
    driver.execute_script("""
        const [section, index] = arguments;
        const detail = document.getElementById('detail');
        detail.dataset.entry = '';
        document.getElementById('downloads').replaceChildren();
        section.querySelector(`tr[data-index="${index}"] button`).click();""", archive_section, index)
    return wait_for(driver, """
        const detail = document.getElementById('detail');
        const view = document.getElementById('view');
        return detail.dataset.entry === String(arguments[0]) && !view.textContent.startsWith('Decoding')
          && (document.getElementById('downloads').children.length > 0
              || document.getElementById('detail-error').textContent !== '');""" .replace('arguments[0]', str(index)),
        'entry %d to show' % index)


def clear_downloads():
    for old in os.listdir(downloads):
        os.remove(os.path.join(downloads, old))


def wait_for_download(seconds=30):
    """The bytes of the one file the browser has downloaded (under the name it
    gave, which the browser may have made safe), or None."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        names = os.listdir(downloads)
        if len(names) == 1 and not names[0].endswith('.crdownload'):
            time.sleep(0.05)  # the file is renamed from its partial name when whole
            with open(os.path.join(downloads, names[0]), 'rb') as f:
                return f.read()
        time.sleep(0.05)
    return None


def downloaded_files(driver):
    """The files of the detail panel, each downloaded by a click on its link: [(name, bytes)]."""
    clear_downloads()
    files = []
    for link in driver.find_elements(By.CSS_SELECTOR, '#downloads a'):
        name = link.get_attribute('download')
        clear_downloads()
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", link)
        link.click()
        files.append((name, wait_for_download()))
    return files


def check_picture(driver, name, outputs):
    frames = driver.execute_script("""
        const canvas = document.querySelector('#view canvas.picture');
        if (!canvas) return null;
        const next = [...document.querySelectorAll('#view button')].find(b => b.textContent === 'Next frame');
        const context = canvas.getContext('2d'), frames = [];
        const count = outputs => outputs;
        for (let i = 0; i < arguments[0]; i++) {
          const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
          let text = '';
          for (let j = 0; j < data.length; j += 8192) text += String.fromCharCode(...data.subarray(j, j + 8192));
          frames.push([canvas.width, canvas.height, +canvas.dataset.frame, btoa(text)]);
          next.click();
        }
        return frames;""", len(outputs))
    check(frames is not None, '%s: no picture canvas' % name)
    for number, (output, frame) in enumerate(zip(outputs, frames or [])):
        width, height, shown, data = frame
        rgba = base64.b64decode(data)
        check(shown == number, '%s: frame %d shown when stepping to %d' % (name, shown, number))
        bmp = Image.open(io.BytesIO(velmark_file(output))).convert('RGB')
        check(bmp.size == (width, height), '%s: canvas %dx%d, BMP %dx%d' % (output, width, height, *bmp.size))
        if bmp.size != (width, height):
            continue
        expected = bmp.tobytes()
        got = bytearray()
        for i in range(0, len(rgba), 4):
            got += rgba[i:i + 3] if rgba[i + 3] == 255 else b'\xff\x00\xff'
        check(bytes(got) == expected, '%s: the canvas differs from velmark\'s frame' % output)


def check_sounds(driver, name):
    players = driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const players = [...document.querySelectorAll('#view audio')];
        Promise.all(players.map(p => p.readyState >= 1 ? null : new Promise(r => {
          p.addEventListener('loadedmetadata', r, {once: true});
          p.addEventListener('error', r, {once: true});
        }))).then(() => done(players.map(p => [p.duration, p.error ? p.error.code : 0])));""")
    wavs = [n for n in listing_by_name[name]['outputs'] if n.endswith('.wav')]
    check(len(players) == len(wavs), '%s: %d players for %d WAV files' % (name, len(players), len(wavs)))
    for wav, (duration, error) in zip(wavs, players):
        with wave.open(os.path.join(archive_folder, wav), 'rb') as w:
            expected = w.getnframes() / w.getframerate()
        check(error == 0 and abs(duration - expected) <= 0.02 * expected + 0.01,
              '%s lasts %s s in the page, %.3f s in velmark\'s file' % (wav, duration, expected))


def check_song(driver, name, midi_name):
    shown = driver.execute_script(
        "const p = document.querySelector('#view .song-length'); return p ? +p.dataset.seconds : null;")
    # The converter ends the track with a delta time behind its end-of-track
    # event, which mido does not take: that last byte goes (and the track's length with it).
    data = bytearray(velmark_file(midi_name))
    check(data[-4:] == b'\xff\x2f\x00\x00', '%s does not end as the converter ends songs' % midi_name)
    data = data[:-1]
    data[18:22] = (len(data) - 22).to_bytes(4, 'big')
    expected = mido.MidiFile(file=io.BytesIO(bytes(data))).length
    check(shown is not None and abs(shown - expected) <= 0.001 + 0.001 * expected,
          '%s: the page gives the song %s s, mido %.3f s' % (name, shown, expected))
    # Playing starts, and stops when asked.
    played = driver.execute_script("""
        const play = [...document.querySelectorAll('#view button')].find(b => b.textContent === 'Play the song');
        play.click();
        const playing = play.textContent === 'Stop';
        play.click();
        return playing && play.textContent === 'Play the song';""")
    check(played, '%s: the song does not start and stop' % name)


def check_zip(driver, section, name):
    clear_downloads()
    zip_button = section.find_element(By.XPATH, './/button[starts-with(., "Download all")]')
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", zip_button)
    zip_button.click()
    data = wait_for_download()
    check(data is not None, '%s: no zip downloaded' % name)
    if data is None:
        return
    with zipfile.ZipFile(io.BytesIO(data)) as z:
        check(z.testzip() is None, '%s: the zip is damaged' % name)
        names = z.namelist()
        expected = [o for e in listing[name] for o in e['outputs']]
        check(names == expected, '%s: the zip holds %s, velmark writes %s' % (name, names, expected))
        for member in names:
            check(z.read(member) == velmark_file(member), '%s in the zip differs from velmark\'s' % member)


def run(url, label):
    global listing_by_name
    requested.clear()
    driver = browser.chromium(options)
    try:
        driver.set_script_timeout(60)
        driver.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})
        driver.get(url)
        title = driver.title
        driver.find_element(By.ID, 'files').send_keys('\n'.join(os.path.abspath(os.path.join(archive_folder, a))
                                                                for a in archives))
        wait_for(driver, "return document.querySelectorAll('#archives > section').length === %d;" % len(archives),
                 '%s: every archive to open' % label)
        sections = driver.find_elements(By.CSS_SELECTOR, '#archives > section')
        for name, section in zip(archives, sections):
            heading = section.find_element(By.TAG_NAME, 'h2').get_attribute('textContent')
            check(heading == name, '%s: archive heading %r, expected %r' % (label, heading, name))
            if name in refused:
                message = section.find_element(By.CSS_SELECTOR, '.error').get_attribute('textContent')
                check(message == refused[name], '%s: %s shows %r, velmark says %r' % (label, name, message, refused[name]))
                continue
            rows = driver.execute_script("""
                return [...arguments[0].querySelectorAll('tbody tr')].map(r => [...r.cells].map(c => c.textContent));""",
                                         section)
            entries = listing[name]
            check(len(rows) == len(entries), '%s: %s lists %d entries, lbxtool %d' % (label, name, len(rows), len(entries)))
            for row, entry in zip(rows, entries):
                want = [str(entry['index']), None, entry['kind'], str(entry['size']), str(entry['offset'])]
                got = row[:5]
                got[1] = None
                check(got == want, '%s: %s entry row %s, lbxtool %s' % (label, name, row[:5], want))
                check(row[5].startswith(outputs_text(entry['outputs'])),
                      '%s: %s entry %d files %r, lbxtool %r' % (label, name, entry['index'], row[5],
                                                                outputs_text(entry['outputs'])))
            listing_by_name = {}
            for entry, row in zip(entries, rows):
                listing_by_name[row[1]] = entry
                if not show_entry(driver, section, entry['index']):
                    continue
                error = driver.find_element(By.ID, 'detail-error').get_attribute('textContent')
                check(error == entry.get('error', ''), '%s: %s shows the error %r' % (label, row[1], error))
                files = downloaded_files(driver)
                check([n for n, _ in files] == entry['outputs'],
                      '%s: %s offers %s, lbxtool lists %s' % (label, row[1], [n for n, _ in files], entry['outputs']))
                for file_name, data in files:
                    theirs = velmark_file(file_name)
                    same = len(data) == len(theirs) if entry['kind'] == 'terrain' and file_name == entry['outputs'][-1] \
                        else data == theirs
                    check(same, '%s: %s differs from velmark\'s' % (label, file_name))
                if entry['kind'] == 'picture':
                    check_picture(driver, row[1], entry['outputs'])
                elif entry['kind'] == 'sound':
                    check_sounds(driver, row[1])
                elif entry['kind'] == 'music' and entry['outputs'][0].endswith('.mid'):
                    check_song(driver, row[1], entry['outputs'][0])
            if name in ('PICTURES.LBX', 'MUSIC.LBX'):
                check_zip(driver, section, name)

        check(driver.title == title, '%s: markup from a name ran a script' % label)
        check(driver.execute_script("return document.querySelectorAll('img, h1').length;") == 1,
              '%s: markup from a name became an element' % label)

        # The first picture shown, at desktop and at phone width, for the eye.
        show_entry(driver, sections[archives.index('PICTURES.LBX')], 0)
        driver.execute_script("window.scrollTo(0, 0);")
        driver.set_window_size(1400, 900)
        driver.save_screenshot(os.path.join(output_folder, 'viewer-%s-desktop.png' % label))
        driver.set_window_size(*browser.PHONE_SIZE)
        wide = browser.overflowing(driver)
        check(not wide, '%s: at phone width the page scrolls sideways: %s' % (label, ', '.join(wide)))
        driver.save_screenshot(os.path.join(output_folder, 'viewer-%s-phone-list.png' % label))
        driver.execute_script("document.getElementById('detail').scrollIntoView();")
        driver.save_screenshot(os.path.join(output_folder, 'viewer-%s-phone.png' % label))
        driver.set_window_size(1280, 900)

        browser.check_axe(driver, axe_js, checks, label + ': ')
        browser.check_console(driver, checks, label + ': ')
    finally:
        driver.quit()


listing_by_name = {}
started = time.time()
run('http://127.0.0.1:%d/index.html' % server.server_address[1], 'http')
own = set('/' + name for name in os.listdir(os.path.join(web, 'viewer')))
for path in requested:
    check(path.split('?')[0] in own, 'http: a request for %s, not a file of the page' % path)
check('/velmark-viewer.wasm' in requested, 'http: the module was not loaded from the server')
run('file://' + os.path.abspath(os.path.join(web, 'velmark-viewer.html')), 'file')

# The page of several files, opened from disk, cannot start its worker: it says
# to open the one-file page instead.
driver = browser.chromium(options)
try:
    driver.get('file://' + os.path.abspath(os.path.join(web, 'viewer', 'index.html')))
    told = wait_for(driver, "return document.getElementById('status').textContent.includes('velmark-viewer.html');",
                    'the page from disk to say why it cannot run', 10)
    check(told, 'viewer/index.html from disk does not point to velmark-viewer.html')
finally:
    driver.quit()
server.shutdown()

sys.exit(checks.finish(started))
