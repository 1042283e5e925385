#!/usr/bin/env python3
"""Hand values of the earth-moving equation used by SoilResistanceTest.cpp.

F = w (gamma d^2 N_gamma + c d N_c + c_a d N_a + q d N_q), minimised over the failure angle beta
(Reece 1964; McKyes 1985). Prints F and the critical beta for each case, and Rankine's passive
force for the vertical smooth blade as a check.
"""
import math

def factors(a, dl, ph, b):
    cot = lambda x: 1.0 / math.tan(x)
    den = math.cos(a + dl) + math.sin(a + dl) * cot(b + ph)
    ng = (cot(a) + cot(b)) / (2 * den)
    nc = (1 + cot(b) * cot(b + ph)) / den
    return ng, nc

def cut(gamma, c, a, dl, ph, d, w=1.0):
    a, dl, ph = (math.radians(x) for x in (a, dl, ph))
    upper = math.pi - a - dl - ph
    best = None
    for i in range(1, 200000):
        b = upper * i / 200000
        ng, nc = factors(a, dl, ph, b)
        f = w * (gamma * d * d * ng + c * d * nc)
        if f > 0 and (best is None or f < best[0]):
            best = (f, math.degrees(b), ng)
    return best

gamma = 17658.0
kp = math.tan(math.radians(60)) ** 2
print("Rankine: %.0f N" % (0.5 * gamma * 0.25 * kp + 2 * 10000 * 0.5 * math.sqrt(kp)))
for case in [(10000, 90, 0, 30, 0.5), (0, 45, 20, 30, 0.3), (10000, 45, 20, 30, 0.3)]:
    f, b, ng = cut(gamma, *case)
    print("c=%5.0f alpha=%2d delta=%2d phi=%2d d=%.1f: F=%.0f N at beta=%.1f (N_gamma=%.3f)" % (case + (f, b, ng)))
