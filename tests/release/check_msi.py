#!/usr/bin/env python3
"""What an MSI package's tables say, read with msitools on the build machine:
the summary names the architecture and version, the upgrade code is the one
src/foundation/Identity.h names (in the Property and both Upgrade rows), the
machine-wide marker and the logon entry are written, the latter only with
AUTOSTART=1, and the package installs for the whole machine.

Usage: check_msi.py MSI IDENTITY_H VERSION ARCH   (ARCH: x86 or x64)
"""
import re
import subprocess
import sys


def table(msi, name):
    """The rows of a table as dictionaries by column name."""
    # Rows end in CR LF; a CR inside a value is a fault, so no universal newlines.
    text = subprocess.run(["msiinfo", "export", msi, name], check=True,
                          capture_output=True).stdout.decode("utf-8")
    lines = text.split("\r\n")
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:] if line]


def main():
    msi, identity_h, version, arch = sys.argv[1:5]
    with open(identity_h, encoding="utf-8") as f:
        code = re.search(r'MsiUpgradeCode\[\] = L"(\{[0-9A-F-]{36}\})";', f.read()).group(1)
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    summary = subprocess.run(["msiinfo", "suminfo", msi], check=True, capture_output=True,
                             text=True).stdout
    template = "x64;1033" if arch == "x64" else "Intel;1033"
    expect(f"Template: {template}" in summary, f"the summary's template is not {template}")
    expect(version in summary, f"the summary does not name version {version}")

    properties = {row["Property"]: row["Value"] for row in table(msi, "Property")}
    expect(properties.get("UpgradeCode") == code, "the Property table's upgrade code")
    expect(properties.get("ProductVersion") == version, "the product version")
    expect(properties.get("ALLUSERS") == "1", "ALLUSERS=1: an installation for the machine")

    upgrades = {row["ActionProperty"]: row for row in table(msi, "Upgrade")}
    for action in ("WIX_UPGRADE_DETECTED", "WIX_DOWNGRADE_DETECTED"):
        expect(upgrades.get(action, {}).get("UpgradeCode") == code, f"the {action} row's upgrade code")
    replace = upgrades.get("WIX_UPGRADE_DETECTED", {})
    # The fourth part of a version counts for nothing to Windows Installer: a package
    # of the same first three replaces the installed one (VersionMaxInclusive, 0x200).
    expect(replace.get("VersionMax") == version and int(replace.get("Attributes", "0")) & 0x200,
           "versions up to this one, this one included, are replaced")
    older = upgrades.get("WIX_DOWNGRADE_DETECTED", {})
    expect(older.get("VersionMin") == version and int(older.get("Attributes", "0")) & 2,
           "a newer installed version is only detected, never removed")
    conditions = [row["Condition"] for row in table(msi, "LaunchCondition")]
    expect("NOT WIX_DOWNGRADE_DETECTED" in conditions, "a newer installed version refuses the package")

    registry = {row["Name"]: row for row in table(msi, "Registry")}
    marker = registry.get("MachineWide", {})
    expect(marker.get("Root") == "2" and marker.get("Key") == "Software\\Tarvel"
           and marker.get("Value") == "#1", "HKLM\\Software\\Tarvel MachineWide = 1 (REG_DWORD)")
    # Named as the programs look for it, the program's file name, as the user's entry is.
    run = registry.get("Tarvel.exe", {})
    expect(run.get("Root") == "2" and run.get("Key") == "Software\\Microsoft\\Windows\\CurrentVersion\\Run"
           and run.get("Value") == '"[#TarvelExe]"', "the machine's logon entry names Tarvel.exe quoted")
    components = {row["Component"]: row for row in table(msi, "Component")}
    expect(components.get(run.get("Component_"), {}).get("Condition") == 'AUTOSTART = "1" OR REMOVE',
           "the logon entry is written only with AUTOSTART=1")
    bits = 0x100 if arch == "x64" else 0
    expect(all(int(row["Attributes"]) & 0x100 == bits for row in components.values()),
           f"every component is {'64' if bits else '32'}-bit")
    directories = {row["Directory"]: row for row in table(msi, "Directory")}
    folder = "ProgramFiles64Folder" if arch == "x64" else "ProgramFilesFolder"
    expect(directories.get("INSTALLDIR", {}).get("Directory_Parent") == folder, f"installs into {folder}")
    shortcuts = table(msi, "Shortcut")
    expect(any(row["Directory_"] == "ProgramMenuFolder" and row["Target"] == "[#TarvelExe]"
               for row in shortcuts), "a Start-menu entry for Tarvel.exe")

    for failure in failures:
        print(f"{msi}: {failure}", file=sys.stderr)
    print(f"{msi}: {'FAILED' if failures else 'ok'} ({len(properties)} properties, "
          f"{len(components)} components)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
