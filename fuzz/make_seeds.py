#!/usr/bin/python3
"""Writes the hand-made seeds of the fuzz targets into fuzz/corpus/<target>/seed-*.

The targets read their inputs with libFuzzer's FuzzedDataProvider: integers and flags from the end
of the input, byte strings from the front. FrontBack builds inputs in that layout, so a seed is
written as the target reads it. Inputs that once found a fault are kept beside the seeds as
fault-*; this script leaves them alone. Run it from anywhere: python3 fuzz/make_seeds.py
"""

import os
import struct

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


class FrontBack:
    """An input in FuzzedDataProvider's layout."""

    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order the target consumes it

    def int_in_range(self, value, lo, hi):
        span = hi - lo
        n = 0
        while n < 8 and (span >> (8 * n)) > 0:
            n += 1
        r = value - lo
        for i in reversed(range(n)):  # the first byte consumed is the most significant
            self.back.append((r >> (8 * i)) & 0xFF)
        return self

    def flag(self, on):
        self.back.append(1 if on else 0)
        return self

    def int16(self, value):
        return self.int_in_range(value, -32768, 32767)

    def string(self, data):
        """A ConsumeRandomLengthString: backslashes doubled, ended by a backslash and another byte."""
        for b in data:
            self.front += b"\\\\" if b == 0x5C else bytes([b])
        self.front += b"\\A"
        return self

    def rest(self, data):
        self.front += data
        return self

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.back))


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


# --- command_exchange -------------------------------------------------------------------------
# The catalogue's order in command_exchange_fuzz.cc.
SHORT_S, SHORT_X, WAIT_X, UNTIL_N, WINDOW_STATUS, WINDOW_ERRORS = 0, 6, 11, 12, 14, 19
LINE_SELECT_TYPE, LINE_FUNCTION, LINE_FROM_FENK = 20, 23, 27
QUERY_C, CHECKSUM, ERROR_DETAILS, FUNCTION_RUN = 28, 30, 31, 32
QUERY_B, CATALOGUE_LAST = 33, 38


def status_block(chip=b"AM27C256", start=b"00000", end=b"07FFF", split=b"8 BIT    ", ram=b"00000"):
    r = bytearray(b"Y1" + b"0" * 64 + b"*\r\n")  # indices 0..68
    def put(at, text):
        r[at:at + len(text)] = text
    put(9, split)
    put(29, ram)
    put(34, chip.ljust(11))
    put(45, start)
    put(61, end)
    return bytes(r)


def exchange(command, replies, extra=lambda fb: None, cts_off=False):
    fb = FrontBack()
    fb.int_in_range(command, 0, CATALOGUE_LAST)
    fb.int_in_range(0 if cts_off else 5, 0, 15)
    fb.int_in_range(len(replies), 1, 6)
    for reply in replies:
        pieces = reply if isinstance(reply, list) else [(0, reply)]
        fb.int_in_range(len(pieces), 1, 4)
        for delay, data in pieces:
            fb.flag(delay == 0)
            if delay:
                fb.int_in_range(delay, 0, 2500)
            fb.string(data)
    extra(fb)
    return fb.bytes()


def exchange_seeds():
    t = "command_exchange"
    write(t, "short", exchange(SHORT_S, [b"S0*"]))
    write(t, "short-d-and-marks", exchange(SHORT_X, [b"d!*"]))
    write(t, "short-in-pieces-late", exchange(SHORT_S, [[(0, b"S"), (1500, b"0"), (2400, b"*")]]))
    write(t, "short-no-cts", exchange(SHORT_S, [b"S0*"], cts_off=True))
    write(t, "untimed", exchange(WAIT_X, [[(2500, b"X0*")]]))
    write(t, "until-mark", exchange(UNTIL_N, [b"N0W" + b"-" * 17 + b"!"]))
    write(t, "until-mark-endless", exchange(UNTIL_N, [b"x" * 90, b"y" * 90]))
    write(t, "window-status", exchange(WINDOW_STATUS, [status_block()], lambda fb: fb.flag(False)))
    write(t, "window-from-settings", exchange(WINDOW_STATUS, [status_block()], lambda fb: fb.flag(True).int16(60).int16(200)))
    write(t, "window-errors", exchange(WINDOW_ERRORS, [b"Y1:0FF 07FF0" + b" " * 6 + b"0012 00345*\r\n"], lambda fb: fb.flag(False)))
    write(t, "line-accepted", exchange(LINE_SELECT_TYPE, [b"S0*"], lambda fb: fb.flag(False)))
    write(t, "line-refused", exchange(LINE_FUNCTION, [b"C0!"], lambda fb: fb.flag(False)))
    write(t, "line-from-settings", exchange(LINE_FROM_FENK, [b"O0*"], lambda fb: fb.flag(True).int16(-5).int16(40)))
    write(t, "status-query", exchange(QUERY_C, [b"C0*", status_block(), b"Y1\x01*\r\n"]))
    write(t, "status-query-controls", exchange(QUERY_C, [b"C0*", status_block(chip=b"\x1b[2J\x07\x9b", start=b"\r\n\x00\x7f0"), b"Y1\x00*\r\n"]))
    write(t, "status-query-blank", exchange(QUERY_B, [b"B0*", status_block(chip=b"AT28C64"), b"Y1\x00*\r\n"]))
    write(t, "checksum", exchange(CHECKSUM, [b"Y1AB12*\r\n"], lambda fb: fb.flag(True)))
    write(t, "error-details", exchange(ERROR_DETAILS, [b"Y1:0FF 07FF0" + b" " * 6 + b"0012 00345*\r\n"]))
    write(t, "function-run-ok", exchange(FUNCTION_RUN, [b"N0*", b"N0*", b"X0*"]))
    write(t, "function-run-chip-failed", exchange(FUNCTION_RUN, [b"N0*", b"N0*", b"X0-",
                                                                b"N0?" + b"-" * 11 + b"L" + b"-" * 5 + b"!", b"N0*"]))


# --- chip_lists and chip_list_printout --------------------------------------------------------
def line(first, info, name, tail=b" 32K"):
    return first + info[:11].ljust(11) + name[:16].ljust(16) + tail + b"\n"


CHIP_LIST = (b"FENK Schaltkreisliste\n" + line(b"C", b"0 EPROM", b"AMD") + b"SE Nr. Typ\n" +
             line(b"S", b" 00 00", b"AM2764") + line(b"S", b" 00 01", b"AM27C256") + b"\n\n" +
             line(b" ", b"  01", b"NEC") + line(b"S", b" 01 00", b"dPD27C1024") +
             line(b"C", b"1 EEPROM", b"ATMEL") + line(b"S", b" 00 00", b"AT28C64") +
             line(b"C", b"2 CPU", b"INTEL") + line(b"S", b" 00 00", b"P8751") + b"* Ende\n")
USER_LIST = (b"FENK Anwenderliste\nUS Nr. Typ\n" + line(b"U", b"00", b"AM27C256", b"") +
             line(b"U", b"01", b"dPD27C1024", b"") + b"*\n")


def list_seeds():
    write("chip_lists", "chip-list", b"\x00\x00" + CHIP_LIST)
    write("chip_lists", "chip-list-cut", b"\x02\x90" + CHIP_LIST)
    write("chip_lists", "chip-list-crlf", b"\x00\x00" + CHIP_LIST.replace(b"\n", b"\r\n"))
    write("chip_lists", "user-list", b"\x01\x00" + USER_LIST)
    many = b"head\n" + b"".join(line(b"U", b"%02d" % i, b"T%d" % i, b"") for i in range(40)) + b"*\n"
    write("chip_lists", "user-list-long", b"\x01\x00" + many)

    def printout(text, lines_per_page=2, fail_after=0, key_after=0, esc=False):
        fb = FrontBack()
        fb.flag(False).int_in_range(lines_per_page, 0, 4)
        fb.int_in_range(0 if fail_after else 7, 0, 15)
        if fail_after:
            fb.int_in_range(fail_after, 1, 256)
        fb.int_in_range(0 if key_after else 7, 0, 15)
        if key_after:
            fb.int_in_range(key_after, 1, 64)
        fb.flag(esc)
        return fb.rest(text).bytes()

    write("chip_list_printout", "chip-list", printout(CHIP_LIST, 3))
    write("chip_list_printout", "user-list-no-pages", printout(USER_LIST, 0))
    write("chip_list_printout", "star-inside-a-line", printout(b"AB*C\nd*\n*"))
    write("chip_list_printout", "printer-fails", printout(CHIP_LIST, 2, fail_after=40))
    write("chip_list_printout", "key", printout(CHIP_LIST, 2, key_after=5))
    write("chip_list_printout", "escape", printout(CHIP_LIST, 2, key_after=3, esc=True))
    write("chip_list_printout", "no-end-mark", printout(b"AB\nCD\n"))


# --- transfer_receive -------------------------------------------------------------------------
def record(rtype, address, data, spoil=0):
    s = (len(data) + (address >> 8) + (address & 0xFF) + rtype + sum(data)) & 0xFF
    body = b":%02X%04X%02X" % (len(data), address, rtype) + b"".join(b"%02X" % b for b in data)
    return body + b"%02X" % ((0x100 - s + spoil) & 0xFF)


def transfer_seeds():
    t = "transfer_receive"
    end = b":00000001FF\r\n*"
    nl = b"\r\n"
    data16 = list(range(16))
    write(t, "records", b"\x00\x00" + record(0, 0x100, data16) + nl + record(0, 0x110, data16) + nl + end)
    write(t, "segment", b"\x00\x00" + record(2, 0, [0x10, 0x00]) + record(0, 0x10, [0x42]) + nl + end)
    write(t, "linear", b"\x00\x00" + record(4, 0, [0x00, 0x01]) + nl + record(0, 0xFFF0, data16) + nl + end)
    write(t, "bad-sum", b"\x00\x00" + record(0, 0x20, [1, 2, 3], spoil=1) + nl + record(0, 0x30, [4]) + nl + end)
    write(t, "abort", b"\x00\x00" + record(0, 0x40, data16)[:20] + b"!")
    write(t, "end-mark-inside", b"\x00\x00" + record(0, 0x40, data16)[:15] + b"*")
    write(t, "lower-case", b"\x00\x00" + record(0, 0x50, [0xAB]).lower() + nl + end)
    write(t, "smaller-buffer", b"\x80\xF0" + record(0, 0x7FF8, data16) + nl + end)
    write(t, "endless-line", b"\x00\x00" + b":10000000" + b"0" * 600)
    write(t, "start-records", b"\x00\x00" + record(3, 0, [0, 0, 1, 0]) + nl + record(5, 0, [0, 0, 1, 0]) + nl + end)


# --- settings ---------------------------------------------------------------------------------
def settings_record(input_file=b"", output_file=b"", buf_start=0, buf_end=0x7FF, edit_top=0, edit_cursor=0,
                    com_port=1, printer=b"PRN ", lines=68, response=b""):
    r = bytearray(308)
    struct.pack_into("<iii", r, 0, 0, buf_start, buf_end)
    struct.pack_into("<i", r, 20, 0x7FF)
    struct.pack_into("<i", r, 32, 0x7FF)
    r[48:48 + len(input_file)] = input_file[:30]
    r[79:79 + len(output_file)] = output_file[:30]
    struct.pack_into("<ii", r, 126, edit_top, edit_cursor)
    struct.pack_into("<hh", r, 134, 0, -1)
    struct.pack_into("<hh", r, 154, com_port, 19200)
    r[158:158 + len(printer)] = printer
    struct.pack_into("<h", r, 164, lines)
    r[198:198 + len(response)] = response[:70]
    return bytes(r)


def settings_seeds():
    t = "settings"
    write(t, "no-file-main-menu", bytes([0x81]))
    write(t, "defaults-params-menu", bytes([9]) + settings_record())
    write(t, "names-binary-menu", bytes([5]) + settings_record(b"IN.BIN", b"OUT.BIN"))
    write(t, "foreign-buffer-editor", bytes([4]) + settings_record(buf_start=0x10, buf_end=0x7FFFF, edit_top=0x60000,
                                                                   edit_cursor=-5))
    write(t, "range-reversed-clear", bytes([3]) + settings_record(buf_start=0x9000, buf_end=0x100))
    write(t, "controls-in-names", bytes([1]) + settings_record(b"\x1b[2J\x07", b"A\rB\x9b"))
    write(t, "remote-menu", bytes([10]) + settings_record(com_port=2, response=b"\x1b" * 70))
    write(t, "print-menu", bytes([2]) + settings_record(printer=b"\x1b[1m", lines=-1))
    write(t, "short-file", bytes([9]) + settings_record(b"X.HEX")[:100])
    write(t, "long-file", bytes([8]) + settings_record(b"X.HEX") + b"\xFF" * 92)
    write(t, "transfer-menu", bytes([22]) + settings_record())


# --- command_line and key_decoder -------------------------------------------------------------
def argv_seeds():
    t = "command_line"
    for name, args in [
        ("ports", [b"--com1", b"/dev/ttyUSB0", b"--com2=COM7", b"--trace", b"t.log"]),
        ("help", [b"--help", b"--version"]),
        ("list-ports", [b"--list-ports", b"--com1=x"]),
        ("missing-value", [b"--com1", b"--com2", b"x"]),
        ("twice", [b"--trace=a", b"--trace=b"]),
        ("unknown", [b"-x", b"stray"]),
        ("value-not-taken", [b"--help=1"]),
        ("empty-value", [b"--com1="]),
    ]:
        write(t, name, b"\x00".join(args))


def key_seeds():
    t = "key_decoder"
    xterm = b"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1b[5~\x1b[6~\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[21~"
    write(t, "xterm-utf8", b"\x01\x05" + xterm + b"ab\r\x7f\xc3\xa4\xc3\x9f\xe2\x94\x80")
    write(t, "linux-console", b"\x01\x07" + b"\x1b[[A\x1b[[E\x1b[1~\x1b[4~\x1b[2~\x1b[3~")
    write(t, "latin1", b"\x00\x03" + b"\xe4\xfc\x1b[1;5A\x1bO5P")
    write(t, "escape-waits", b"\x03\x09" + b"\x1b\x1b\x1b[\x1bO\x1ba\xc3")
    write(t, "runaway", b"\x01\x11" + b"\x1b[" + b"9" * 30 + b"~x")


if __name__ == "__main__":
    exchange_seeds()
    list_seeds()
    transfer_seeds()
    settings_seeds()
    argv_seeds()
    key_seeds()
