#!/usr/bin/env python3
"""A bare LV2 host in a few lines, for what the packaged hosts never do.

  lv2_rawhost.py BUNDLE IN.wav OUT.wav OPTION RUN [SYMBOL=VALUE...]

It loads the bundle's library itself (no lilv), offers URID mapping and the options
feature with the block length as OPTION says, and runs the plug-in in runs of RUN frames:

  long8     maxBlockLength as an 8-byte atom:Int of 64 (as Audacity passes it)
  long      maxBlockLength as an atom:Long of 64
  nominal   nominalBlockLength only, an atom:Int of 100
  none      no options feature at all

With RUN above the option's length, every run is longer than the plug-in may be prepared
for. Control ports are found by symbol in dsp.ttl and set before activation. Input and
output are 32-bit float WAV.
"""
import ctypes
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour"))
from ardoursupport import read_wav, write_wav  # noqa: E402

URID = ctypes.c_uint32
MAP_FN = ctypes.CFUNCTYPE(URID, ctypes.c_void_p, ctypes.c_char_p)


class Feature(ctypes.Structure):
    _fields_ = [("uri", ctypes.c_char_p), ("data", ctypes.c_void_p)]


class UridMap(ctypes.Structure):
    _fields_ = [("handle", ctypes.c_void_p), ("map", MAP_FN)]


class Option(ctypes.Structure):
    _fields_ = [("context", ctypes.c_int), ("subject", URID), ("key", URID), ("size", ctypes.c_uint32),
                ("type", URID), ("value", ctypes.c_void_p)]


class Descriptor(ctypes.Structure):
    _fields_ = [("uri", ctypes.c_char_p),
                ("instantiate", ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_double, ctypes.c_char_p,
                                                 ctypes.POINTER(ctypes.POINTER(Feature)))),
                ("connect_port", ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p)),
                ("activate", ctypes.CFUNCTYPE(None, ctypes.c_void_p)),
                ("run", ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_uint32)),
                ("deactivate", ctypes.CFUNCTYPE(None, ctypes.c_void_p)),
                ("cleanup", ctypes.CFUNCTYPE(None, ctypes.c_void_p)),
                ("extension_data", ctypes.c_void_p)]


def main():
    bundle, inpath, outpath, option, run = sys.argv[1:6]
    settings = dict(s.split("=", 1) for s in sys.argv[6:])
    run = int(run)
    ttl = open(os.path.join(bundle, "dsp.ttl")).read()
    ports = {m.group(2): int(m.group(1)) for m in re.finditer(r'lv2:index (\d+) ;\s*lv2:symbol "(\w+)"', ttl)}
    audio_in = [ports["audio_in_1"], ports["audio_in_2"]]
    audio_out = [ports["audio_out_1"], ports["audio_out_2"]]

    uris = {}

    def map_uri(_handle, uri):
        return uris.setdefault(uri, len(uris) + 1)

    mapper = MAP_FN(map_uri)
    urid_map = UridMap(None, mapper)
    atom = "http://lv2plug.in/ns/ext/atom#"
    bufsize = "http://lv2plug.in/ns/ext/buf-size#"
    u = lambda s: map_uri(None, s.encode())  # noqa: E731
    long_value, int_value = ctypes.c_int64(64), ctypes.c_int32(100)
    options = {
        "long8": [Option(0, 0, u(bufsize + "maxBlockLength"), 8, u(atom + "Int"), ctypes.cast(ctypes.pointer(long_value), ctypes.c_void_p))],
        "long": [Option(0, 0, u(bufsize + "maxBlockLength"), 8, u(atom + "Long"), ctypes.cast(ctypes.pointer(long_value), ctypes.c_void_p))],
        "nominal": [Option(0, 0, u(bufsize + "nominalBlockLength"), 4, u(atom + "Int"), ctypes.cast(ctypes.pointer(int_value), ctypes.c_void_p))],
        "none": None,
    }[option]
    features = [Feature(b"http://lv2plug.in/ns/ext/urid#map", ctypes.cast(ctypes.pointer(urid_map), ctypes.c_void_p))]
    if options is not None:
        option_array = (Option * (len(options) + 1))(*options, Option(0, 0, 0, 0, 0, None))
        features.append(Feature(b"http://lv2plug.in/ns/ext/options#options", ctypes.cast(option_array, ctypes.c_void_p)))
    feature_pointers = (ctypes.POINTER(Feature) * (len(features) + 1))(*[ctypes.pointer(f) for f in features], None)

    library = ctypes.CDLL(os.path.join(bundle, "libOkavel.so"))
    library.lv2_descriptor.restype = ctypes.POINTER(Descriptor)
    descriptor = library.lv2_descriptor(0).contents
    instance = descriptor.instantiate(None, 48000.0, (bundle + "/").encode(), feature_pointers)
    if not instance:
        sys.exit("the plug-in made no instance")

    rate, _, channels = read_wav(inpath)
    frames = len(channels[0])
    inputs = [(ctypes.c_float * run)() for _ in range(2)]
    outputs = [(ctypes.c_float * run)() for _ in range(2)]
    controls = {}
    for symbol, value in settings.items():
        controls[symbol] = ctypes.c_float(float(value))
        descriptor.connect_port(instance, ports[symbol], ctypes.byref(controls[symbol]))
    for c in range(2):
        descriptor.connect_port(instance, audio_in[c], inputs[c])
        descriptor.connect_port(instance, audio_out[c], outputs[c])
    descriptor.activate(instance)
    result = [[], []]
    for start in range(0, frames, run):
        n = min(run, frames - start)
        for c in range(2):
            for i in range(n):
                inputs[c][i] = channels[c][start + i]
        descriptor.run(instance, n)
        for c in range(2):
            result[c].extend(outputs[c][:n])
    descriptor.deactivate(instance)
    descriptor.cleanup(instance)
    write_wav(outpath, rate, result)


if __name__ == "__main__":
    main()
