"""What every test peer shares: the command line, the port announcement, TLS with the test CA,
the record of what the peer received, one JSON object per line, and the kill of the program
under test at a moment only the peer sees."""

import argparse
import fnmatch
import json
import os
import signal
import ssl
import sys
import threading


def argument_parser(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--record", required=True, help="file that receives one JSON line per event")
    parser.add_argument("--cert", help="server certificate (PEM); with --key the peer speaks TLS")
    parser.add_argument("--key", help="private key of the server certificate (PEM)")
    parser.add_argument("--kill-plan", help="file that may ask for a kill of the program under test (KillPlan)")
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


class KillPlan:
    """A kill of the program under test that the test asks the peer for, at a moment that only the
    peer sees: the count-th event that matches the plan (counted from the first event after the
    plan was armed), at its arrival, before the peer carries it out, or once the peer has answered
    it. The test arms a plan by replacing the plan file whole (a rename), before the program can
    reach the event:
      {"token": "run-3", "pid": 4711, "match": {"command": "STOR", "name": "*.csv"},
       "count": 2, "moment": "arrival"}
    "match" holds fnmatch patterns (letter case counting) for fields of the event; "moment" is
    "arrival" or "answered". A plan of another token starts its count again; an empty object, or no
    file, asks for no kill. The file is read at every event, so that a plan armed while the peer
    runs counts from then on. Each kill becomes a record line, written before the signal goes out:
      {"kill": {"token", "pid", "count", "moment", and the fields of the event}}"""

    def __init__(self, path, recorder):
        self._path = path
        self._recorder = recorder
        self._lock = threading.Lock()
        self._counts = {}

    def _plan(self):
        if not self._path:
            return None
        try:
            with open(self._path, "r", encoding="utf-8") as source:
                plan = json.load(source)
        except (OSError, ValueError):
            return None
        return plan if isinstance(plan, dict) and plan.get("token") else None

    def arrived(self, event):
        """Counts the event when it matches the armed plan; the plan when this event is the one
        it names, else None."""
        plan = self._plan()
        if plan is None:
            return None
        for field, pattern in plan.get("match", {}).items():
            if not fnmatch.fnmatchcase(str(event.get(field, "")), pattern):
                return None
        with self._lock:
            count = self._counts.get(plan["token"], 0) + 1
            self._counts[plan["token"]] = count
        return plan if count == int(plan.get("count", 1)) else None

    def kill(self, plan, event, moment):
        """Kills the program when `plan` (from arrived) asks for this moment; True when it did."""
        if plan is None or plan.get("moment") != moment:
            return False
        record = dict(event)
        record.update({"token": plan["token"], "pid": int(plan["pid"]), "count": int(plan.get("count", 1)),
                       "moment": moment})
        self._recorder.write({"kill": record})
        try:
            os.kill(int(plan["pid"]), signal.SIGKILL)
        except ProcessLookupError:
            pass
        return True
