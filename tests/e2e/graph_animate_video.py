"""Prints what an MP4 file's video track holds: the sample entry (the codec), the picture size,
the number of pictures and the pictures per second."""
import struct
import sys


def boxes(d, start, end):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack('>I4s', d[at:at + 8])
        yield kind.decode('latin-1'), at + 8, at + size
        at += size


def find(d, start, end, path):
    for kind, body, stop in boxes(d, start, end):
        if kind == path[0]:
            return (body, stop) if len(path) == 1 else find(d, body, stop, path[1:])
    return None


d = open(sys.argv[1], 'rb').read()
stbl = find(d, 0, len(d), ['moov', 'trak', 'mdia', 'minf', 'stbl'])
mdhd = find(d, 0, len(d), ['moov', 'trak', 'mdia', 'mdhd'])[0]
scale, duration = struct.unpack('>II', d[mdhd + 12:mdhd + 20])
stsd = find(d, stbl[0], stbl[1], ['stsd'])[0]
entry = d[stsd + 12:stsd + 16].decode('latin-1')
w, h = struct.unpack('>HH', d[stsd + 8 + 32:stsd + 8 + 36])
stsz = find(d, stbl[0], stbl[1], ['stsz'])[0]
count = struct.unpack('>I', d[stsz + 8:stsz + 12])[0]
print('codec', entry, 'size', w, h, 'pictures', count, 'per second', round(count * scale / duration, 2))
