"""Prints what an animated GIF holds: its size, whether it loops, the frames' delays, how many
frames there are, how many of them differ from the one before, and whether every frame's LZW
data decodes to exactly one index per pixel."""
import sys


def sub_blocks(data, at):
    out = bytearray()
    while data[at]:
        out += data[at + 1:at + 1 + data[at]]
        at += 1 + data[at]
    return bytes(out), at + 1


def lzw_decode(data, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    size, bits, acc, out = min_size + 1, 0, 0, []
    table, prev = None, None
    for byte in data:
        acc |= byte << bits
        bits += 8
        while bits >= size:
            code, acc, bits = acc & ((1 << size) - 1), acc >> size, bits - size
            if code == clear:
                table = [[i] for i in range(clear)] + [None, None]
                size, prev = min_size + 1, None
                continue
            if code == end:
                return out
            if prev is None:
                entry = table[code]
            elif code < len(table):
                entry = table[code]
                table.append(prev + entry[:1])
            else:
                entry = prev + prev[:1]
                table.append(entry)
            out += entry
            prev = entry
            if len(table) == (1 << size) and size < 12:
                size += 1
    return out


def main(path):
    d = open(path, 'rb').read()
    assert d[:6] == b'GIF89a', 'not a GIF89a file'
    w, h = d[6] | d[7] << 8, d[8] | d[9] << 8
    at = 13 + (3 << ((d[10] & 7) + 1) if d[10] & 0x80 else 0)
    loops, delays, frames, sound = False, [], [], True
    while d[at] != 0x3B:
        if d[at] == 0x21:
            label = d[at + 1]
            body, at = sub_blocks(d, at + 2)
            if label == 0xFF and body.startswith(b'NETSCAPE2.0'):
                loops = True
            elif label == 0xF9:
                delays.append(body[1] | body[2] << 8)
        elif d[at] == 0x2C:
            flags = d[at + 9]
            at += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
            min_size = d[at]
            data, at = sub_blocks(d, at + 1)
            pixels = lzw_decode(data, min_size)
            sound = sound and len(pixels) == w * h
            frames.append(bytes(pixels))
        else:
            raise ValueError('unknown block %#x' % d[at])
    changes = sum(1 for a, b in zip(frames, frames[1:]) if a != b)
    print('size', w, h, 'loops', loops, 'delays', sorted(set(delays)), 'frames', len(frames),
          'changes', changes, 'decoded', sound)


main(sys.argv[1])
