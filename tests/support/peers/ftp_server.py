"""The FTP peer: an FTP server on 127.0.0.1 (passive and active mode) whose users share one root
folder, each with its own rights, and whose faults are switched on per file name.

Switches (repeatable where a name is given):
  --root FOLDER               the folder every user sees as "/"
  --user NAME PASSWORD PERM   a user; PERM holds the rights letters of the server library
                              (e list folders, l list, r read, a append, d delete, f rename,
                              m make folder, w write, M mode, T time)
  --fail-upload NAME COUNT    the first COUNT uploads (STOR) of a file named NAME are refused (550)
  --fail-delete NAME          every deletion (DELE) of a file named NAME is refused (550)
  --break-download NAME       a download (RETR) of a file named NAME sends its first half, then
                              aborts the transfer (426)
  --cut-upload NAME BYTES     an upload (STOR) of a file named NAME that brings more than BYTES
                              bytes is cut there: its first BYTES bytes stay in the file under its
                              name, the server closes the data connection and answers 426, as a
                              connection lost in the middle of a transfer; a file of no more than
                              BYTES bytes arrives whole
  --no-mlsd                   the machine listing MLSD is not known (500), so clients fall back
                              to LIST
  --no-mdtm-size              the commands MDTM (a file's time) and SIZE are not known (500)
  --grow-after-download NAME TEXT
                              right after the first complete download (RETR) of a file named
                              NAME, TEXT is appended to it, as a writer adds its next piece
  --time-offset SECONDS       every time the server reports (MLSD, LIST, MDTM) is the file's
                              time plus SECONDS (negative: behind), as a server whose clock is
                              wrong, or that gives its local time as UTC, reports it
  --kill-plan FILE            kills the program under test at a transfer, deletion or rename
                              (peer_common.KillPlan); the events are {"command", "name"} of STOR,
                              RETR, DELE and RNTO (the new name), "arrival" before the command is
                              carried out (the connection is closed instead), "answered" once it
                              is carried out, as its success reply goes out (226 after a transfer,
                              250 after DELE and RNTO): the kill goes before the reply, so that the
                              program is gone with the command done and its reply unread, however
                              soon it would act on it; another client still gets the reply.
                              A STOR also has the moment "cut": once the first piece of the file
                              arrived, its first half is written, the program is killed and the
                              data connection is closed without reading more (426), so that a part
                              of the file stays under its name, as a transfer cut short leaves it
Names compare with the base name of the path the command names, letter case counting.

Every command read becomes one record line {"user", "command", "argument"} (a password as
"******"), written before the command runs.
"""

import logging
import os
import socket

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler, proto_cmds
from pyftpdlib.ioloop import RetryError
from pyftpdlib.log import logger
from pyftpdlib.servers import FTPServer

import peer_common


class HalfThenFail:
    """A producer that sends the first half of a file and then fails, as a broken disk or a
    dropped connection on the server's side would."""

    def __init__(self, fd):
        self._data = fd.read()
        fd.close()
        self._sent = False

    def more(self):
        if not self._sent:
            self._sent = True
            return self._data[: len(self._data) // 2]
        raise OSError(5, "simulated read failure")


class ShiftedStat:
    """A stat result whose st_mtime is moved by an offset; every other field as it is."""

    def __init__(self, result, offset):
        self._result = result
        self.st_mtime = result.st_mtime + offset

    def __getattr__(self, name):
        return getattr(self._result, name)


def make_filesystem(offset):
    """The server library's file system with every reported time moved by `offset` seconds."""

    class ShiftedFS(AbstractedFS):
        def stat(self, path):
            return ShiftedStat(super().stat(path), offset)

        def lstat(self, path):
            return ShiftedStat(super().lstat(path), offset)

        def getmtime(self, path):
            return super().getmtime(path) + offset

    return ShiftedFS


# The commands whose moments a kill plan may name, with the code of the reply that says each one
# was carried out.
KILLABLE = {"STOR": "226", "RETR": "226", "DELE": "250", "RNTO": "250"}


def make_cutting_dtp(kills):
    """The data channel that cuts an upload its command channel was asked to cut (a kill plan's
    moment "cut"): of the first piece that arrives it writes the first half, kills the program and
    closes, reading nothing more."""

    class CuttingDTP(DTPHandler):
        def handle_read(self):
            cut = getattr(self.cmd_channel, "cut", None)
            if self.receive and cut is None and getattr(self.cmd_channel, "cut_after", None) is not None:
                return self.read_up_to(self.cmd_channel.cut_after)
            if cut is None or not self.receive:
                return super().handle_read()
            try:
                chunk = self.recv(self.ac_in_buffer_size)
            except RetryError:
                return None
            except socket.error:
                return self.handle_error()
            if not chunk:
                # An empty file has nothing to cut: it arrived whole.
                self.transfer_finished = True
                return None
            self.cmd_channel.cut = None
            if self._data_wrapper is not None:
                chunk = self._data_wrapper(chunk)
            part = chunk[: len(chunk) // 2]
            self.file_obj.write(part)
            self.tot_bytes_received += len(part)
            kills.kill(cut[0], cut[1], "cut")
            self._resp = ("426 Connection cut by the test; transfer aborted.", logger.debug)
            self.close()
            return None

        def read_up_to(self, limit):
            """An upload of a name of --cut-upload: keeps `limit` bytes of it as they arrive (the
            program sends in binary mode) and then closes the connection with 426, however much
            more the client sends."""
            try:
                chunk = self.recv(self.ac_in_buffer_size)
            except RetryError:
                return None
            except socket.error:
                self.handle_error()
                return None
            if not chunk:
                self.transfer_finished = True
                return None
            room = limit - self.tot_bytes_received
            self.tot_bytes_received += len(chunk)
            self.file_obj.write(chunk[: max(room, 0)])
            if len(chunk) > room:
                self._resp = ("426 Connection cut by the test; transfer aborted.", logger.debug)
                self.close()
            return None

        # The library calls this name, bound to its own reader.
        handle_read_event = handle_read

    return CuttingDTP


def make_handler(options, recorder, kills):
    upload_failures = {name: int(count) for name, count in options.fail_upload}
    upload_cuts = {name: int(size) for name, size in options.cut_upload}
    growth = {name: text.encode("utf-8") for name, text in options.grow_after_download}
    commands = proto_cmds.copy()
    if options.no_mlsd:
        del commands["MLSD"]
    if options.no_mdtm_size:
        del commands["MDTM"]
        del commands["SIZE"]

    class Handler(FTPHandler):
        proto_cmds = commands
        abstracted_fs = make_filesystem(options.time_offset)
        dtp_handler = make_cutting_dtp(kills)

        # The bytes after which the running upload is cut; None: it is not.
        cut_after = None

        # The kill asked for once the running command is carried out: (command, plan, event).
        _answer_kill = None
        # The upload to cut once its first piece arrived: (plan, event).
        cut = None

        def pre_process_command(self, line, cmd, arg):
            recorder.write({
                "user": self.username or "",
                "command": cmd,
                "argument": "******" if cmd == "PASS" else arg,
            })
            self._answer_kill = None
            self.cut = None
            if cmd in KILLABLE:
                event = {"command": cmd, "name": os.path.basename(arg)}
                plan = kills.arrived(event)
                if kills.kill(plan, event, "arrival"):
                    # Not carried out: the program is gone, and a client that is not the program
                    # learns so from the closed connection.
                    self.close()
                    return None
                if plan is not None and cmd == "STOR" and plan.get("moment") == "cut":
                    self.cut = (plan, event)
                elif plan is not None:
                    self._answer_kill = (cmd, plan, event)
            return super().pre_process_command(line, cmd, arg)

        def respond(self, resp, *args, **kwargs):
            # Killed before the reply is sent rather than after it: a program that acted on the
            # reply within the moment the kill took to go out would escape the window.
            pending = self._answer_kill
            if pending is not None and resp.startswith(KILLABLE[pending[0]] + " "):
                self._answer_kill = None
                kills.kill(pending[1], pending[2], "answered")
            super().respond(resp, *args, **kwargs)

        def on_incomplete_file_received(self, file):
            self._answer_kill = None
            super().on_incomplete_file_received(file)

        def on_incomplete_file_sent(self, file):
            self._answer_kill = None
            super().on_incomplete_file_sent(file)

        def ftp_STOR(self, file, mode="w"):
            name = os.path.basename(file)
            if upload_failures.get(name, 0) > 0:
                upload_failures[name] -= 1
                self.respond("550 Upload refused by the test.")
                return None
            self.cut_after = upload_cuts.get(name)
            return super().ftp_STOR(file, mode)

        def ftp_DELE(self, path):
            if os.path.basename(path) in options.fail_delete:
                self.respond("550 Deletion refused by the test.")
                return None
            return super().ftp_DELE(path)

        def on_file_sent(self, file):
            # Runs before the server reads the client's next command.
            text = growth.pop(os.path.basename(file), None)
            if text is not None:
                with open(file, "ab") as out:
                    out.write(text)
            super().on_file_sent(file)

        def ftp_RETR(self, file):
            if os.path.basename(file) not in options.break_download:
                return super().ftp_RETR(file)
            try:
                fd = self.run_as_current_user(self.fs.open, file, "rb")
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return None
            self.push_dtp_data(HalfThenFail(fd), isproducer=True, cmd="RETR")
            return file

    return Handler


def main():
    parser = peer_common.argument_parser(__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", nargs=3, action="append", default=[], metavar=("NAME", "PASSWORD", "PERM"))
    parser.add_argument("--fail-upload", nargs=2, action="append", default=[], metavar=("NAME", "COUNT"))
    parser.add_argument("--fail-delete", action="append", default=[])
    parser.add_argument("--break-download", action="append", default=[])
    parser.add_argument("--cut-upload", nargs=2, action="append", default=[], metavar=("NAME", "BYTES"))
    parser.add_argument("--no-mlsd", action="store_true")
    parser.add_argument("--no-mdtm-size", action="store_true")
    parser.add_argument("--grow-after-download", nargs=2, action="append", default=[], metavar=("NAME", "TEXT"))
    parser.add_argument("--time-offset", type=float, default=0.0, metavar="SECONDS")
    options = parser.parse_args()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    for name, password, perm in options.user:
        authorizer.add_user(name, password, options.root, perm=perm)
    recorder = peer_common.Recorder(options.record)
    handler = make_handler(options, recorder, peer_common.KillPlan(options.kill_plan, recorder))
    handler.authorizer = authorizer
    handler.banner = "test peer ready"
    handler.auth_failed_timeout = 0  # a refused login answers at once
    server = FTPServer(("127.0.0.1", 0), handler)
    peer_common.announce(server.address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
