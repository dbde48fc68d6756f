#!/usr/bin/env python3
"""Checks the administrative templates against the settings table: every policy
of Tarvel.admx sets a value of the policy key named as a row of kTable that a
policy may fix, of the row's type (a decimal, a switch of 1 and 0 or an enum of
the row's values for numbers and switches, text for texts) within the row's range;
every such row has its policy; each ADML defines every string and presentation
the ADMX uses.

    check_policies.py <policies folder> <Settings.cpp> <Settings.h>
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

NS = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
POLICY_KEY = "Software\\Policies\\Tarvel"
LANGUAGES = ("en-US", "de-DE", "fr-FR")
failures = []


def fail(text):
    failures.append(text)


def enum_values(header):
    """Name::Value -> number for the header's small enums."""
    values = {}
    for space, body in re.findall(r"namespace (\w+) \{\s*enum : int \{([^}]*)\}", header):
        for name, number in re.findall(r"(\w+) = (-?\d+)", body):
            values[f"{space}::{name}"] = int(number)
    return values


def number(token, enums):
    token = token.strip()
    return int(token) if re.fullmatch(r"-?\d+", token) else enums[token]


def table_rows(source, header):
    """key -> (kind, range or None) for each row a policy may fix."""
    enums = enum_values(header)
    named = {name: (number(a, enums), number(b, enums)) for name, a, b in
             re.findall(r"constexpr SettingRange (\w+)\{([^,]+),([^}]+)\};", source)}
    table = re.search(r"const SettingRow kTable\[\] = \{(.*?)\n\};", source, re.S)
    if not table:
        fail("no kTable in Settings.cpp")
        return {}
    rows = {}
    # Each row starts with its key at the table's first level.
    starts = [m for m in re.finditer(r'\n    \{L"(\w+)",', table.group(1))]
    for i, start in enumerate(starts):
        end = starts[i + 1].start() if i + 1 < len(starts) else len(table.group(1))
        text = re.sub(r"//[^\n]*", "", table.group(1)[start.start():end])
        kind = re.search(r"(IntegerSetting|BoolSetting|TextSetting)\{", text).group(1)
        fixable = re.search(r"(true|false)\s*\},?\s*$", text.strip()).group(1) == "true"
        limits = None
        if kind == "IntegerSetting":
            literal = re.search(r"SettingRange\{([^,]+),([^}]+)\}", text)
            if literal:
                limits = (number(literal.group(1), enums), number(literal.group(2), enums))
            else:
                for name, pair in named.items():
                    if re.search(rf"\b{name}\b", text):
                        limits = pair
        if fixable:
            rows[start.group(1)] = (kind, limits)
    return rows


def check_admx(admx, rows):
    """The strings and presentations the template uses."""
    root = ET.parse(admx).getroot()
    used = set(re.findall(r"\$\(string\.(\w+)\)", open(admx, encoding="utf-8").read()))
    presentations = set(re.findall(r"\$\(presentation\.(\w+)\)",
                                   open(admx, encoding="utf-8").read()))
    if [c.get("name") for c in root.iterfind("p:categories/p:category", NS)] != ["Tarvel"]:
        fail("the template's category is not Tarvel alone")
    seen = set()
    for policy in root.iterfind("p:policies/p:policy", NS):
        name = policy.get("name")
        if policy.get("class") != "Both":
            fail(f"{name}: class is not Both")
        if policy.get("key") != POLICY_KEY:
            fail(f"{name}: key {policy.get('key')}")
        parent = policy.find("p:parentCategory", NS)
        if parent is None or parent.get("ref") != "Tarvel":
            fail(f"{name}: not in the category Tarvel")
        elements = list(policy.find("p:elements", NS) or [])
        values = [e.get("valueName") for e in elements] + \
            ([policy.get("valueName")] if policy.get("valueName") else [])
        if len(values) != 1:
            fail(f"{name}: sets {values}, not one value")
            continue
        value = values[0]
        if value in seen:
            fail(f"{value}: two policies")
        seen.add(value)
        if value not in rows:
            fail(f"{name}: {value} is no row a policy may fix")
            continue
        kind, limits = rows[value]
        if policy.get("valueName"):
            on = policy.find("p:enabledValue/p:decimal", NS)
            off = policy.find("p:disabledValue/p:decimal", NS)
            if kind != "BoolSetting" or on is None or off is None or \
                    (on.get("value"), off.get("value")) != ("1", "0"):
                fail(f"{name}: a switch of 1 and 0 for a {kind}")
            continue
        element = elements[0]
        tag = element.tag.split("}")[1]
        if tag == "decimal":
            got = (int(element.get("minValue", "0")), int(element.get("maxValue", "9999")))
            if kind != "IntegerSetting" or got != limits:
                fail(f"{name}: decimal {got} for a {kind} of {limits}")
        elif tag == "enum":
            items = [int(d.get("value")) for d in element.iterfind("p:item/p:value/p:decimal", NS)]
            if kind != "IntegerSetting" or limits is None or \
                    items != list(range(limits[0], limits[1] + 1)):
                fail(f"{name}: enum {items} for a {kind} of {limits}")
        elif tag == "text":
            if kind != "TextSetting":
                fail(f"{name}: text for a {kind}")
        else:
            fail(f"{name}: element {tag}")
    for missing in sorted(set(rows) - seen):
        fail(f"{missing}: a policy may fix it, but the template has none")
    return used, presentations


def check_adml(adml, used, presentations):
    root = ET.parse(adml).getroot()
    strings = {s.get("id") for s in root.iterfind("p:resources/p:stringTable/p:string", NS)
               if (s.text or "").strip()}
    shown = {p.get("id") for p in root.iterfind("p:resources/p:presentationTable/p:presentation",
                                                 NS)}
    for missing in sorted(used - strings):
        fail(f"{adml}: no string {missing}")
    for missing in sorted(presentations - shown):
        fail(f"{adml}: no presentation {missing}")


def main():
    folder, source, header = sys.argv[1:4]
    rows = table_rows(open(source, encoding="utf-8").read(), open(header, encoding="utf-8").read())
    if not rows:
        fail("no row a policy may fix")
    used, presentations = check_admx(os.path.join(folder, "Tarvel.admx"), rows)
    if not used or not presentations:
        fail("the template uses no strings or presentations")
    for language in LANGUAGES:
        check_adml(os.path.join(folder, language, "Tarvel.adml"), used, presentations)
    for text in failures:
        print("FAIL:", text)
    print(f"{len(rows)} fixable rows, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
