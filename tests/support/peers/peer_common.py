"""What every test peer shares: the command line, the port announcement, TLS with the test CA,
and the record of what the peer received, one JSON object per line."""

import argparse
import json
import ssl
import sys
import threading


def argument_parser(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--record", required=True, help="file that receives one JSON line per event")
    parser.add_argument("--cert", help="server certificate (PEM); with --key the peer speaks TLS")
    parser.add_argument("--key", help="private key of the server certificate (PEM)")
    return parser


def announce(port):
    """The first line of standard output is the port the peer listens on."""
    sys.stdout.write("%d\n" % port)
    sys.stdout.flush()


def server_tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


class Recorder:
    """Appends events to the record file; the line is complete on disk before the peer answers,
    so a test that got its answer can read what the peer saw."""

    def __init__(self, path):
        self._path = path
        self._lock = threading.Lock()
        open(path, "w").close()

    def write(self, event):
        line = json.dumps(event, ensure_ascii=True)
        with self._lock:
            with open(self._path, "a") as out:
                out.write(line + "\n")
