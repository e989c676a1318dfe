#!/usr/bin/python3
"""serve_web_test.py: tools/serve-web, the browser game's loopback server: the types a browser is
strict about, the loopback alone, and its start and stop as ./play --web runs it."""
import http.client
import os
import runpy
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import types
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE_WEB = os.path.join(ROOT, "tools", "serve-web")


def load_serve_web():
    """The server's script as a module, its own start left out (it runs under another name)."""
    return types.SimpleNamespace(**runpy.run_path(SERVE_WEB, run_name="serve_web"))


serve_web = load_serve_web()


def site():
    """A directory laid out as build-web/ is, with a few bytes in each file."""
    directory = tempfile.mkdtemp(prefix="serve-web-")
    for name in ["index.html", "page.js", "page.css", "cirkulon.js", "cirkulon.wasm",
                 "cirkulon.data"]:
        with open(os.path.join(directory, name), "wb") as f:
            f.write(b"\0asm" if name.endswith(".wasm") else b"x")
    return directory


class Serving(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = serve_web.make_server(site())
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def get(self, path):
        connection = http.client.HTTPConnection(*self.server.server_address, timeout=5)
        connection.request("GET", path)
        response = connection.getresponse()
        response.read()
        connection.close()
        return response

    def test_each_file_has_the_type_a_browser_wants(self):
        for path, kind in [
            ("/", "text/html; charset=utf-8"),
            ("/index.html", "text/html; charset=utf-8"),
            ("/cirkulon.wasm", "application/wasm"),
            ("/cirkulon.js", "text/javascript"),
            ("/page.js", "text/javascript"),
            ("/page.css", "text/css"),
            ("/cirkulon.data", "application/octet-stream"),
        ]:
            with self.subTest(path=path):
                response = self.get(path)
                self.assertEqual(response.status, 200)
                self.assertEqual(response.getheader("Content-Type"), kind)
                # a rebuild is what the next reload gets
                self.assertEqual(response.getheader("Cache-Control"), "no-store")

    def test_what_is_not_there_is_not_found(self):
        self.assertEqual(self.get("/nothing.wasm").status, 404)
        self.assertEqual(self.get("/../../etc/passwd").status, 404)

    def test_it_listens_on_the_loopback_alone(self):
        host, port = self.server.server_address
        self.assertEqual(host, "127.0.0.1")
        self.assertGreater(port, 0)  # a free port was taken


class Running(unittest.TestCase):
    def start(self, *arguments):
        return subprocess.Popen([sys.executable, SERVE_WEB, *arguments], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)

    def test_it_prints_its_address_and_stops_cleanly(self):
        for stop in [signal.SIGINT, signal.SIGTERM]:
            with self.subTest(signal=stop.name):
                server = self.start(site())
                line = server.stdout.readline()
                url = line.split()[4]
                self.assertRegex(url, r"^http://127\.0\.0\.1:\d+/$")
                port = int(url.rsplit(":", 1)[1].rstrip("/"))
                with socket.create_connection(("127.0.0.1", port), timeout=5):
                    pass
                server.send_signal(stop)
                self.assertEqual(server.wait(timeout=10), 0)
                self.assertEqual(server.stderr.read(), "")
                server.stdout.close()
                server.stderr.close()

    def test_refusals_say_why(self):
        taken = socket.socket()
        taken.bind(("127.0.0.1", 0))
        taken.listen()
        port = str(taken.getsockname()[1])
        empty = tempfile.mkdtemp(prefix="serve-web-empty-")
        for arguments, words in [
            (["--port", port, site()], "cannot listen on 127.0.0.1:" + port),
            ([empty], "no index.html in " + empty),
        ]:
            with self.subTest(arguments=arguments):
                server = self.start(*arguments)
                out, err = server.communicate(timeout=10)
                self.assertEqual(server.returncode, 1)
                self.assertIn(words, err)
                self.assertEqual(out, "")
        taken.close()


if __name__ == "__main__":
    unittest.main()
