"""Puts the viewer together in the build folder (web/CMakeLists.txt):
    python3 assemble.py PAGE-FOLDER BUILD-FOLDER
BUILD-FOLDER/viewer/ gets the page's files beside the module the build wrote
there; BUILD-FOLDER/velmark-viewer.html is the same page as one file, for
opening from disk, where a browser refuses to load a page's other files: its
scripts and style inline, allowed by their hashes in the page's policy, the
worker's script as text the page starts the worker from, with the module's
wasm inside it in base64 (handed to the module, which then fetches nothing). BUILD-FOLDER/velmark-viewer.zip holds both."""
import base64
import hashlib
import shutil
import sys
import zipfile
from pathlib import Path

page, build = Path(sys.argv[1]), Path(sys.argv[2])
viewer = build / "viewer"
page_files = ["index.html", "icon.svg", "viewer.css", "viewer.js", "synth.js", "worker.js", "calls.js", "zip.js"]
for name in page_files:
    shutil.copyfile(page / name, viewer / name)


def read(path):
    return Path(path).read_text(encoding="utf-8")


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def inline(text):
    # Nothing inside a script element may close it.
    return text.replace("</script", "<\\/script").replace("</SCRIPT", "<\\/SCRIPT")


wasm = base64.b64encode((viewer / "velmark-viewer.wasm").read_bytes()).decode()
worker = inline("const viewerWasm = '%s';\n" % wasm + "\n".join(
    read(p) for p in [viewer / "velmark-viewer.js", page / "calls.js", page / "zip.js", page / "worker.js"]))
script = inline(read(page / "synth.js") + "\n" + read(page / "viewer.js"))
style = read(page / "viewer.css")
html = read(page / "index.html")
policy = ("default-src 'none'; script-src %s 'wasm-unsafe-eval'; worker-src blob:; img-src blob:; media-src blob:; "
          "style-src %s; base-uri 'none'; form-action 'none'") % (digest(script), digest(style))
start = html.index('<meta http-equiv="Content-Security-Policy" content="') + len('<meta http-equiv="Content-Security-Policy" content="')
html = html[:start] + policy + html[html.index('"', start):]
html = html.replace('<link rel="stylesheet" href="viewer.css">', "<style>" + style + "</style>")
html = html.replace('<link rel="icon" href="icon.svg" type="image/svg+xml">\n', "")
html = html.replace('<script src="synth.js"></script>\n<script src="viewer.js"></script>',
                    '<script type="text/plain" id="worker-source">' + worker + "</script>\n<script>" + script + "</script>")
(build / "velmark-viewer.html").write_text(html, encoding="utf-8")

with zipfile.ZipFile(build / "velmark-viewer.zip", "w", zipfile.ZIP_DEFLATED) as archive:
    for path in sorted(viewer.iterdir()):
        archive.write(path, "velmark-viewer/" + path.name)
    archive.write(build / "velmark-viewer.html", "velmark-viewer.html")
