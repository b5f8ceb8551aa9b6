#!/usr/bin/python3
"""A D-Bus bus that answers only the first steps of a connection, then nothing: the
authentication (auth), or the authentication and Hello (hello). It listens at PATH and prints
the address a client is to use once it does.

    half_answering_bus.py auth|hello PATH
"""
import socket
import struct
import sys
import threading


def aligned(offset, alignment):
    return (offset + alignment - 1) // alignment * alignment


def fields_of(message):
    """The header fields of a little- or big-endian message, by code."""
    order = "<" if message[0:1] == b"l" else ">"
    (fields_length,) = struct.unpack_from(order + "I", message, 12)
    fields = {}
    at = 16
    while at < 16 + fields_length:
        code, type_length = message[at], message[at + 1]
        kind = chr(message[at + 2])
        value = at + 3 + type_length
        if kind == "g":
            size = message[value]
            fields[code] = message[value + 1:value + 1 + size]
            value += size + 2
        elif kind == "u":
            value = aligned(value, 4)
            (fields[code],) = struct.unpack_from(order + "I", message, value)
            value += 4
        else:
            value = aligned(value, 4)
            (size,) = struct.unpack_from(order + "I", message, value)
            fields[code] = message[value + 4:value + 4 + size]
            value += 4 + size + 1
        at = aligned(value, 8)
    return fields


def hello_reply(serial):
    """A method return to `serial` with the unique name ":1.1"."""
    name = b":1.1"
    body = struct.pack("<I", len(name)) + name + b"\0"
    fields = struct.pack("<BBcxI", 5, 1, b"u", serial)  # the reply serial
    fields += struct.pack("<BBcx", 8, 1, b"g") + b"\x01s\0"  # the body's signature
    header = b"l\x02\x00\x01" + struct.pack("<III", len(body), 1, len(fields)) + fields
    header += b"\0" * (aligned(len(header), 8) - len(header))
    return header + body


def serve(connection, answers_hello):
    data = b""
    try:
        while b"BEGIN\r\n" not in data:  # the authentication's lines
            chunk = connection.recv(4096)
            if not chunk:
                return
            data += chunk
            while b"\r\n" in data and not data.lstrip(b"\0").startswith(b"BEGIN"):
                line, data = data.split(b"\r\n", 1)
                line = line.lstrip(b"\0")
                if line.startswith(b"AUTH"):
                    connection.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
                elif line.startswith(b"NEGOTIATE_UNIX_FD"):
                    connection.sendall(b"AGREE_UNIX_FD\r\n")
        data = data.split(b"BEGIN\r\n", 1)[1]
        while True:
            while len(data) >= 16:
                order = "<" if data[0:1] == b"l" else ">"
                body_length, serial, fields_length = struct.unpack_from(order + "III", data, 4)
                length = aligned(16 + fields_length, 8) + body_length
                if len(data) < length:
                    break
                message, data = data[:length], data[length:]
                if answers_hello and fields_of(message).get(3) == b"Hello":
                    connection.sendall(hello_reply(serial))
            chunk = connection.recv(4096)
            if not chunk:
                return
            data += chunk
    except OSError:
        pass


def main():
    mode, path = sys.argv[1], sys.argv[2]
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    print("unix:path=" + path, flush=True)
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, mode == "hello"), daemon=True).start()


if __name__ == "__main__":
    main()
