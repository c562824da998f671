#!/usr/bin/env python3
"""Writes a scenario of a very busy printer, for measuring memory on large dumps:
    bench/large_scenario.py DAYS COUPONS_PER_DAY ITEMS_PER_COUPON > big.scn
Each coupon holds items of goods and services with short descriptions, the kind that make the
COTEPE file largest next to the dump; each day ends with a Z reduction. 52 days of 1000 coupons of
12 items give an MFD dump of about 63 MiB, just under the library's limit. Windows-1252 text.
"""
import datetime
import sys

days = int(sys.argv[1]) if len(sys.argv) > 1 else 180
per_day = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
items = int(sys.argv[3]) if len(sys.argv) > 3 else 12

out = sys.stdout
out.write(
    "printer | serial=KV0820190009999 | mfd=MFD082019009999 | brand=KAVRO | model=KV-TH820"
    " | firmware=02.01.04 | firmware-date=2019-08-12 | firmware-time=14:20:00 | sequence=1\n"
    "user | 1 | cnpj=11444777000161 | ie=110042490114 | im=2.345.678-9"
    " | name=Copiadora Grande Ltda | address=Rua Longa, 1000 - Centro - Sao Paulo/SP"
    " | registered=2019-09-02 09:30:00 | cro=1\n"
    "current-user | 1\n")
day = datetime.date(2020, 1, 1)
for _ in range(days):
    for n in range(per_day):
        seconds = 7 * 3600 + n * 50000 // per_day
        time = "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)
        out.write("coupon | %s %s\n" % (day.isoformat(), time))
        for i in range(items):
            if i % 2:
                out.write("item | 02692 | Copia A4 | 1 | UN | 0,25 | 01S0500\n")
            else:
                out.write("item | 78913605 | Caneta | 1 | UN | 1,50 | 01T1800\n")
        out.write("end\n")
    out.write("z | %s | %s 23:50:00\n" % (day.isoformat(), day.isoformat()))
    day += datetime.timedelta(days=1)
