#!/usr/bin/env python3
"""The phone remote on a home network, in a network of its own: the machine
has a private address and, before it on the same link, a public-looking one
(TEST-NET-3), besides loopback. Turned on through the window's menu, the
dialog's QR code holds the private address; the page opened there in
headless Chromium plays 按钮1 at the sink on a tap; nothing listens on the
public address; loopback answers with the secret; and the private address
with a Host that is not one listened on is refused.

The file runs itself again under `unshare -n` when it is not yet in a
network namespace of its own (that needs root), sets the links up there, and
is skipped, saying why, where the namespace or the links cannot be had. The
namespace and its links end with the run."""

import errno
import os
import shutil
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_remote import RemoteCase, ask  # noqa: E402

PRIVATE = "192.168.77.2"
PUBLIC = "203.0.113.5"
# The namespace this file was started in, handed to the run inside the new
# one: only a run that is somewhere else sets links up.
STARTED_IN = "SB_E2E_STARTED_IN_NETNS"
LINKS = (
    ("link", "set", "lo", "up"),
    ("link", "add", "sb_lan0", "type", "veth", "peer", "name", "sb_lan1"),
    # The public one first: a board that showed the first address it met
    # would show this one.
    ("addr", "add", PUBLIC + "/24", "dev", "sb_lan0"),
    ("addr", "add", PRIVATE + "/24", "dev", "sb_lan0"),
    ("link", "set", "sb_lan0", "up"),
    ("link", "set", "sb_lan1", "up"),
)
SKIPPED = 77  # CTest's SKIP_RETURN_CODE for this file

why_not = None  # set when this run cannot have a network of its own


def network_namespace():
    return os.readlink("/proc/self/ns/net")


def run_in_own_network():
    """Runs this file again under `unshare -n` (it does not return then), or
    says why it cannot."""
    for tool, package in (("unshare", "util-linux"), ("ip", "iproute2")):
        if shutil.which(tool) is None:
            return "no %s (%s): run scripts/install-deps.sh" % (tool, package)
    probe = subprocess.run(["unshare", "-n", "true"], capture_output=True, text=True, timeout=10)
    if probe.returncode != 0:
        return "no network namespace of its own (unshare -n needs root): %s" % (
            probe.stderr.strip() or "exit %d" % probe.returncode)
    env = dict(os.environ, **{STARTED_IN: network_namespace()})
    os.execvpe("unshare", ["unshare", "-n", "--", sys.executable, os.path.abspath(__file__)]
               + sys.argv[1:], env)


def set_up_links():
    """The links inside the new namespace, or why they cannot be had."""
    if os.environ.get(STARTED_IN) in (None, network_namespace()):
        return "not in a network namespace of its own: its links are not this test's to change"
    for args in LINKS:
        done = subprocess.run(["ip"] + list(args), capture_output=True, text=True, timeout=10)
        if done.returncode != 0:
            return "ip %s: %s" % (" ".join(args), done.stderr.strip())
    return None


class RemoteOnTheLocalNetworkTest(RemoteCase):

    @classmethod
    def setUpClass(cls):
        why = why_not or set_up_links()
        if why:
            raise unittest.SkipTest(why)
        super().setUpClass()

    def test_shown_on_the_private_address_and_refused_elsewhere(self):
        dialog = self.open_dialog()
        self.focus(dialog)
        self.env.key_hold("space")  # the switch has the focus
        url = self.read_qr(dialog)
        self.assertRegex(url, r"^http://%s:%d/#k=[A-Za-z0-9_-]{32}$"
                         % (PRIVATE.replace(".", r"\."), self.port))
        self.assertNotIn("没有找到局域网地址", self.prog.stderr())
        secret = url.split("#k=")[1]

        self.tap_and_stop(url)  # the page at the private address plays

        # The public address is this machine's (the kernel refuses at once,
        # nothing is unreachable) but nothing listens there.
        with socket.socket() as s:
            s.settimeout(5)
            self.assertEqual(s.connect_ex((PUBLIC, self.port)), errno.ECONNREFUSED)

        bearer = "Bearer " + secret
        cases = [
            ("loopback with the secret", "127.0.0.1", "127.0.0.1", bearer, 200),
            ("loopback without it", "127.0.0.1", "127.0.0.1", "", 401),
            ("the private address by name", PRIVATE, PRIVATE, bearer, 200),
            ("a foreign Host", PRIVATE, "evil.example", bearer, 421),
            ("the public address as Host", PRIVATE, PUBLIC, bearer, 421),
        ]
        for name, address, host, authorization, status in cases:
            with self.subTest(name):
                headers = {"Host": "%s:%d" % (host, self.port)}
                if authorization:
                    headers["Authorization"] = authorization
                self.assertEqual(ask(address, self.port, "GET", "/api/buttons", headers), status)
        self.assertTrue(self.prog.running())


if __name__ == "__main__":
    if os.environ.get(STARTED_IN) is None:
        why_not = run_in_own_network()
    harness.main(skipped_status=SKIPPED)
