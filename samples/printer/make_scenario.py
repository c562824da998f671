#!/usr/bin/env python3
"""Writes SAMPLE.scn: November 2026 of a busy stationery and copy shop in São Paulo.

The scenario is deterministic (fixed seed), so the committed file can be rebuilt byte for byte:
    samples/printer/make_scenario.py > samples/printer/SAMPLE.scn
It is written in Windows-1252, the printer's code page.
"""
import datetime
import random
import sys

rng = random.Random(20261101)

# (code, description, unit, price, totaliser); services carry ISSQN totalisers.
GOODS = [
    ("7891360570018", "Caneta esferográfica azul", "UN", "1,50", "01T1800"),
    ("7891360570025", "Caneta esferográfica preta", "UN", "1,50", "01T1800"),
    ("7897254100114", "Lápis preto nº 2", "UN", "0,90", "01T1800"),
    ("7897254100220", "Borracha branca macia", "UN", "1,20", "01T1800"),
    ("7891191003458", "Caderno universitário 10 matérias", "UN", "24,90", "01T1800"),
    ("7891191000112", "Caderno brochura 96 fls", "UN", "8,50", "01T1800"),
    ("7898152020015", "Papel sulfite A4 resma 500 fls", "PCT", "32,90", "01T1800"),
    ("7891040091027", "Cola bastão 10 g", "UN", "4,50", "01T1800"),
    ("7896007941100", "Grampeador médio", "UN", "19,90", "01T1800"),
    ("7898045330109", "Envelope pardo A4", "UN", "0,80", "01T1800"),
    ("7896301250017", "Pasta com elástico ofício", "UN", "3,50", "01T1800"),
    ("7891040070107", "Fita adesiva transparente 12 mm", "UN", "3,20", "01T1800"),
    ("7891360617195", "Marca-texto amarelo", "UN", "3,90", "01T1800"),
    ("7896009300015", "Pilha alcalina AA (par)", "PAR", "9,90", "F1"),
    ("9788533613379", "Livro de colorir infantil", "UN", "12,00", "N1"),
    ("7891027130012", "Calculadora de bolso", "UN", "29,90", "01T1800"),
    ("7898118670123", "Etiqueta adesiva cartela", "UN", "2,50", "01T1800"),
    ("7898046400016", "Cartolina branca", "UN", "1,80", "01T1800"),
    ("7897183400017", "Apontador com depósito", "UN", "2,30", "01T1800"),
    ("7896040701231", "Régua 30 cm acrílica", "UN", "2,90", "01T1800"),
]
WEIGHED = ("2000104", "Barbante de algodão a granel", "KG", "28,00", "01T1800")
SERVICES = [
    ("02692", "Cópia A4 preto e branco", "UN", "0,25", "01S0500", (1, 120)),
    ("02692", "Cópia A4 colorida", "UN", "1,50", "01S0500", (1, 30)),
    ("02690", "Impressão laser preto e branco", "UN", "0,50", "01S0500", (1, 80)),
    ("02690", "Impressão colorida A4", "UN", "2,00", "01S0500", (1, 25)),
    ("02684", "Encadernação espiral até 100 fls", "UN", "8,00", "01S0500", (1, 4)),
    ("02684", "Encadernação capa dura", "UN", "35,00", "01S0500", (1, 2)),
    ("02685", "Plastificação A4", "UN", "5,00", "01S0500", (1, 6)),
    ("02685", "Plastificação de documento RG/CNH", "UN", "3,00", "01S0500", (1, 3)),
    ("02693", "Digitalização por página", "UN", "1,00", "02S0200", (1, 40)),
    ("02691", "Impressão de foto 10x15", "UN", "1,50", "01S0500", (1, 36)),
    ("02680", "Banner em lona 1 m²", "UN", "45,00", "01S0500", (1, 2)),
    ("02680", "Cartões de visita (cento)", "CT", "60,00", "01S0500", (1, 3)),
    ("02682", "Criação de arte gráfica (hora)", "H", "80,00", "02S0200", (1, 3)),
    ("02693", "Envio de documentos por e-mail", "UN", "2,00", "IS1", (1, 5)),
]
FIRST_NAMES = ["José", "Maria", "Ana", "João", "Antônio", "Francisca", "Luís", "Márcia", "Conceição",
               "Sebastião", "Cláudia", "Fábio", "Lúcia", "André", "Patrícia", "Sérgio", "Inês",
               "Valéria", "Raimundo", "Débora"]
LAST_NAMES = ["Silva", "Santos", "Oliveira", "Souza", "Araújo", "Conceição", "Gonçalves", "Simões",
              "Magalhães", "Assunção", "Lopes", "Ribeiro", "Falcão", "Brandão", "Pereira"]
COMPANIES = ["Escritório Contábil Paulista Ltda", "Padaria Pão de Açúcar da Sé ME",
             "Associação dos Moradores do Cambuci", "Clínica Odontológica Sorriso Ltda",
             "Imobiliária Avenida São João Ltda", "Colégio Nossa Senhora Aparecida",
             "Advocacia Conceição & Brandão"]
PAYMENTS = ["Dinheiro", "Dinheiro", "Cartão Débito", "Cartão Crédito", "PIX", "PIX"]


def check_digit(digits, weights):
    r = sum(d * w for d, w in zip(digits, weights)) % 11
    return 0 if r < 2 else 11 - r


def cpf():
    base = [rng.randint(0, 9) for _ in range(9)]
    if len(set(base)) == 1:
        base[0] = (base[0] + 1) % 10
    d1 = check_digit(base, range(10, 1, -1))
    d2 = check_digit(base + [d1], range(11, 1, -1))
    return "".join(map(str, base + [d1, d2]))


def cnpj():
    base = [rng.randint(0, 9) for _ in range(8)] + [0, 0, 0, 1]
    d1 = check_digit(base, [5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
    d2 = check_digit(base + [d1], [6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2])
    return "".join(map(str, base + [d1, d2]))


def cents(text):
    whole, frac = text.split(",")
    return int(whole) * 100 + int(frac)


def money(c):
    return f"{c // 100},{c % 100:02d}"


CUSTOMERS_CPF = [(cpf(), f"{rng.choice(FIRST_NAMES)} {rng.choice(LAST_NAMES)}") for _ in range(60)]
CUSTOMERS_CNPJ = [(cnpj(), name) for name in COMPANIES]


def coupon_lines(when):
    lines = []
    roll = rng.random()
    buyer = ""
    if roll < 0.06:
        number, name = rng.choice(CUSTOMERS_CNPJ)
        buyer = f" | buyer={number} | buyer-name={name}"
    elif roll < 0.30:
        number, name = rng.choice(CUSTOMERS_CPF)
        buyer = f" | buyer={number}" + (f" | buyer-name={name}" if rng.random() < 0.5 else "")
    lines.append(f"coupon | {when:%Y-%m-%d %H:%M:%S}{buyer}")

    kept = 0  # value of the items that stay on the coupon, to keep discounts sensible
    count = rng.choice([1, 1, 1, 2, 2, 2, 3, 3, 4, 5])
    for _ in range(count):
        options = ""
        if rng.random() < 0.55:
            code, desc, unit, price, tot, (lo, hi) = rng.choice(SERVICES)
            qty = rng.randint(lo, hi)
            qty_text = str(qty)
            value = qty * cents(price)
        elif rng.random() < 0.06:
            code, desc, unit, price, tot = WEIGHED
            grams = rng.randint(1, 12) * 50
            qty_text = f"0,{grams:03d}" if grams < 1000 else f"{grams // 1000},{grams % 1000:03d}"
            value = grams * cents(price) // 1000
            if grams >= 200 and rng.random() < 0.3:
                options += " | cancel=0,050"
                value = (grams - 50) * cents(price) // 1000
        else:
            code, desc, unit, price, tot = rng.choice(GOODS)
            qty = rng.choice([1, 1, 1, 2, 2, 3, 5, 10])
            qty_text = str(qty)
            value = qty * cents(price)
        if value >= 1000 and rng.random() < 0.05:
            item_discount = rng.randint(1, value // 10)
            options += f" | discount={money(item_discount)}"
            value -= item_discount
        cancelled = count > 1 and rng.random() < 0.04 and "cancel" not in options
        if cancelled:
            options += " | cancel"
        else:
            kept += value
        lines.append(f"item | {code} | {desc} | {qty_text} | {unit} | {price} | {tot}{options}")
    if kept == 0:  # every item cancelled: the customer takes one after all
        code, desc, unit, price, tot = GOODS[0]
        lines.append(f"item | {code} | {desc} | 1 | {unit} | {price} | {tot}")
        kept = cents(price)

    roll = rng.random()
    if roll < 0.07 and kept >= 500:
        lines.append(f"discount | {money(rng.randint(1, kept // 5))}")
    elif roll < 0.13 and kept >= 500:
        lines.append(f"discount | {rng.choice(['5', '10', '3,5', '7,25', '12'])}%")
    elif roll < 0.15:
        surcharge = rng.randint(50, 300)
        lines.append(f"surcharge | {money(surcharge)}")
        kept += surcharge
    if rng.random() < 0.012:
        lines.append("cancel")
    elif rng.random() < 0.5:
        means = rng.choice(PAYMENTS)
        if means == "Dinheiro":
            # Cash is often handed over rounded up; the change is the printer's business.
            lines.append(f"payment | {means} | {money(((kept * 12 // 10) // 500 + 1) * 500)}")
        else:
            lines.append(f"payment | {means} | {money(kept * 12 // 10 + 300)}")
    lines.append("end")
    return lines


def day_lines(day, busy):
    lines = [f"# {day:%A %d/%m}".replace("Monday", "segunda").replace("Tuesday", "terça")
             .replace("Wednesday", "quarta").replace("Thursday", "quinta")
             .replace("Friday", "sexta").replace("Saturday", "sábado")]
    opening = datetime.datetime.combine(day, datetime.time(8, 0))
    closing = opening + datetime.timedelta(hours=6 if day.weekday() == 5 else 11)
    if day.weekday() == 0:
        lines.append(f"document | LX | {opening + datetime.timedelta(minutes=2):%Y-%m-%d %H:%M:%S}")
    moments = sorted(rng.uniform(300, (closing - opening).total_seconds() - 300) for _ in range(busy))
    for seconds in moments:
        lines += coupon_lines(opening + datetime.timedelta(seconds=int(seconds)))
    lines.append(f"z | {day:%Y-%m-%d} | {closing + datetime.timedelta(minutes=15):%Y-%m-%d %H:%M:%S}")
    return lines


def main():
    out = [
        "# Sample printer: Papelaria e Copiadora Conceição, Rua da Glória, São Paulo.",
        "# November 2026 of a busy shop, with the last day of October and the first of December",
        "# around it. Written by make_scenario.py; built into SAMPLE.MF and SAMPLE.MFD by",
        "# kvmfd-dumps with the demonstration key. Windows-1252 text.",
        "",
        "printer | serial=KV0820190004711 | mfd=MFD082019004711 | brand=KAVRO | model=KV-TH820 | "
        "firmware=02.01.04 | firmware-date=2024-08-12 | firmware-time=14:20:00 | sequence=1",
        "user | 1 | cnpj=11444777000161 | ie=110042490114 | im=2.345.678-9 | "
        "name=Papelaria Glória Ltda | address=Rua da Glória, 312 - Liberdade - São Paulo/SP | "
        "registered=2021-05-03 10:00:00 | cro=1",
        "user | 2 | cnpj=45997418000153 | ie=148201733110 | im=4.789.123-5 | "
        "name=Papelaria e Copiadora Conceição Ltda | "
        "address=Rua da Glória, 312 - Liberdade - São Paulo/SP | "
        "registered=2024-09-02 09:30:00 | cro=3 | gt=1873402,17",
        "current-user | 2",
        "counters | coo=48210 | ccf=40122 | crz=1187 | cro=3 | gnf=2210 | grg=1 | cdc=1",
        "",
    ]
    holidays = {datetime.date(2026, 11, 2), datetime.date(2026, 11, 20)}
    days = [datetime.date(2026, 10, 31)]
    days += [datetime.date(2026, 11, d) for d in range(1, 31)]
    days += [datetime.date(2026, 12, 1)]
    for day in days:
        if day.weekday() == 6 or day in holidays:
            continue
        busy = rng.randint(32, 40) if day.weekday() == 5 else rng.randint(50, 64)
        out += day_lines(day, busy)
        out.append("")
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("cp1252"))


main()
