"""The demo's far end: a web server and a name server that answer with the address that they saw.

Usage: demo_servers.py WEB_ADDRESS DNS_ADDRESS NOTIFY_SOCKET FOLDER

It writes FOLDER/serving once it listens, and FOLDER/ready whenever READY=1 arrives on NOTIFY_SOCKET.
"""

import http.server
import pathlib
import socket
import socketserver
import struct
import sys
import threading

DNS_HEADER_SIZE = 12


class WebServer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response_only(200)
        self.end_headers()
        self.wfile.write(self.client_address[0].encode())


class NameServer(socketserver.BaseRequestHandler):
    def handle(self):
        query, server = self.request
        question = query[DNS_HEADER_SIZE : query.index(0, DNS_HEADER_SIZE) + 5]
        header = query[:2] + struct.pack("!5H", 0x8180, 1, 1, 0, 0)  # an answer with one record
        record = struct.pack("!3HIH", 0xC000 | DNS_HEADER_SIZE, 1, 1, 0, 4)  # that name's address
        server.sendto(header + question + record + socket.inet_aton(self.client_address[0]), self.client_address)


def main(web_address, dns_address, notify_socket, folder):
    servers = socketserver.TCPServer((web_address, 80), WebServer), socketserver.UDPServer((dns_address, 53), NameServer)
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as notifications:
        notifications.bind(notify_socket)
        pathlib.Path(folder, "serving").write_text("yes")
        while True:
            if b"READY=1" in notifications.recv(4096):
                pathlib.Path(folder, "ready").write_text("yes")


if __name__ == "__main__":
    main(*sys.argv[1:])
