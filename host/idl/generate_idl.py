#!/usr/bin/env python3
"""Writes the IDL of the host's type library (XDLHartTypes) and of the module's own type library
from the C++ declarations in host/host_model.h and platform/keyed_collection.h, so that the two
cannot drift apart. Any line of an interface that is not understood stops the build."""
import re
import sys

GUID_ARGS = r"(0x[0-9A-Fa-f]+),\s*(0x[0-9A-Fa-f]+),\s*(0x[0-9A-Fa-f]+),\s*\{?\s*" + r",\s*".join([r"(0x[0-9A-Fa-f]+)"] * 8) + r"\s*\}?"
INTERFACE_ID = re.compile(r"^PLATFORM_INTERFACE_ID\((\w+),\s*" + GUID_ARGS + r"\);$")
CONSTANT_GUID = re.compile(r"^inline constexpr (?:GUID|CLSID)\s+(\w+)\s*\{" + GUID_ARGS + r"\};$")
VERSION = re.compile(r"^inline constexpr unsigned short (\w+)_version_(major|minor) = (\d+);$")
STRUCT_OPEN = re.compile(r"^struct (\w+) : (\w+) \{(\};)?$")
MEMBER = re.compile(r"^STDMETHOD\((\w+)\)\((.*)\) PURE;$")
PARAMETER = re.compile(r"^(\w+)\s*(\*{0,2})\s*(\w+)$")

# C++ argument types and their IDL (automation) names.
SCALARS = {"BSTR": "BSTR", "LONG": "long", "SHORT": "short", "BYTE": "unsigned char", "FLOAT": "float",
           "DOUBLE": "double", "VARIANT": "VARIANT", "VARIANT_BOOL": "VARIANT_BOOL"}
# Read properties that take an argument; every other member with only a result is a read
# property too, and the rest are methods.
INDEXED_PROPERTIES = {("IKernelInformation", "StdMenuEntry"), ("IKernelInformation", "ExtMenuEntry")}
KNOWN_INTERFACES = {"IUnknown", "IDispatch", "IPicture"}
# The host's library is language-neutral: the automation marshaler looks libraries up under the
# neutral locale. The module's is English (1033).
HOST_LOCALE = 0
MODULE_LOCALE = 0x0409


class Fail(Exception):
    pass


def guid_text(groups):
    values = [int(g, 16) for g in groups]
    return "%08X-%04X-%04X-%02X%02X-%s" % (values[0], values[1], values[2], values[3], values[4],
                                           "".join("%02X" % v for v in values[5:]))


def parse(paths):
    interfaces, order, ids, constants, versions = {}, [], {}, {}, {}
    for path in paths:
        current = None
        for number, raw in enumerate(open(path, encoding="utf-8"), 1):
            line = raw.split("//")[0].strip()
            where = "%s:%d" % (path, number)
            if current is not None:
                if not line:
                    continue
                if line == "};":
                    current = None
                    continue
                member = MEMBER.match(line)
                if not member:
                    raise Fail("%s: not a member declaration the IDL generator understands: %s" % (where, line))
                interfaces[current]["members"].append((member.group(1), parse_parameters(member.group(2), where)))
                continue
            opened = STRUCT_OPEN.match(line)
            if opened:
                name, base, closed = opened.groups()
                interfaces[name] = {"base": base, "members": []}
                order.append(name)
                if not closed:
                    current = name
                continue
            found = INTERFACE_ID.match(line)
            if found:
                ids[found.group(1)] = guid_text(found.groups()[1:])
                continue
            found = CONSTANT_GUID.match(line)
            if found:
                constants[found.group(1)] = guid_text(found.groups()[1:])
                continue
            found = VERSION.match(line)
            if found:
                versions.setdefault(found.group(1), {})[found.group(2)] = int(found.group(3))
                continue
            if line.startswith(("struct ", "inline constexpr", "PLATFORM_INTERFACE_ID")) and not line.endswith(";"):
                raise Fail("%s: a declaration the IDL generator does not understand: %s" % (where, line))
    for name in order:
        if name not in ids:
            raise Fail("interface %s has no PLATFORM_INTERFACE_ID" % name)
    return interfaces, order, ids, constants, versions


def parse_parameters(text, where):
    parameters = []
    for part in filter(None, (p.strip() for p in text.split(","))):
        found = PARAMETER.match(part)
        if not found:
            raise Fail("%s: a parameter the IDL generator does not understand: %s" % (where, part))
        parameters.append(found.groups())
    return parameters


def idl_parameter(interface, member, parameter, interfaces):
    type_name, stars, name = parameter
    if type_name in SCALARS:
        base = SCALARS[type_name]
        depth = len(stars)
    elif type_name in interfaces or type_name in KNOWN_INTERFACES:
        base = type_name
        depth = len(stars) - 1
        if depth < 0:
            raise Fail("%s::%s: interface %s passed by value" % (interface, member, type_name))
    else:
        raise Fail("%s::%s: type %s has no automation equivalent" % (interface, member, type_name))
    declared = base + ("*" if base not in SCALARS.values() else "") + "*" * depth
    if depth == 0:
        direction = "in"
    elif name == "result":
        direction = "out, retval"
    else:
        direction = "in, out"
    return "[%s] %s %s" % (direction, declared, name)


def member_attributes(interface, member, parameters):
    if parameters and parameters[-1][2] == "result" and (
            len(parameters) == 1 or (interface, member) in INDEXED_PROPERTIES):
        return "[propget] "
    return ""


def write_interface(out, name, declaration, iid, interfaces):
    dual = declaration["base"] == "IDispatch"
    attributes = ["object", "uuid(%s)" % iid, "dual" if dual else None, "oleautomation"]
    out.append("    [%s]" % ", ".join(a for a in attributes if a))
    out.append("    interface %s : %s {" % (name, declaration["base"]))
    for member, parameters in declaration["members"]:
        rendered = ", ".join(idl_parameter(name, member, p, interfaces) for p in parameters)
        out.append("        %sHRESULT %s(%s);" % (member_attributes(name, member, parameters), member, rendered))
    out.append("    };")


def library_header(out, name, libid, major, minor, locale, help_text):
    out.append('[uuid(%s), version(%d.%d), lcid(0x%04x), helpstring("%s")]' % (libid, major, minor, locale, help_text))
    out.append("library %s {" % name)
    out.append('    importlib("stdole2.tlb");')


def host_library(interfaces, order, ids, constants, versions):
    # The module's own part of the declarations goes into its own library.
    own = {n for n in order if n.startswith("_")}
    host = [n for n in order if n not in own]
    out = ["// The host's type library XDLHartTypes, generated from host/host_model.h: do not edit.",
           'import "oaidl.idl";', 'import "ocidl.idl";', ""]
    library_header(out, "XDLHartTypes", constants["LIBID_XDLHartTypes"], versions["XDLHartTypes"]["major"],
                   versions["XDLHartTypes"]["minor"], HOST_LOCALE, "Host DD object model")
    for name in host:
        out.append("    interface %s;" % name)
    for name in host:
        out.append("")
        write_interface(out, name, interfaces[name], ids[name], interfaces)
    for constant, clsid in constants.items():
        if not constant.startswith("CLSID_DD") or constant == "CLSID_DDDataModel":
            continue
        cls = constant[len("CLSID_"):]
        if "I" + cls not in interfaces:
            raise Fail("class %s has no interface I%s" % (cls, cls))
        out += ["", "    [uuid(%s)]" % clsid, "    coclass %s {" % cls, "        [default] interface I%s;" % cls, "    };"]
    out.append("}")
    return out


def module_library(interfaces, order, ids, constants):
    out = ["// The type library of the module XDLKVS_H9ed40201, generated from host/host_model.h: do not edit.",
           'import "oaidl.idl";', 'import "XDLHartTypes.idl";', ""]
    library_header(out, "XDLKVS_H9ed40201", constants["LIBID_XDLKVS_H9ed40201"], 1, 0, MODULE_LOCALE, "Calvex / QRV 410 / V1.1")
    out.append('    importlib("XDLHartTypes.tlb");')
    for name in (n for n in order if n.startswith("_")):
        cls = name[1:]
        if interfaces[name]["members"]:
            raise Fail("the default interface %s of the module has members" % name)
        out += ["", "    [object, uuid(%s), hidden, nonextensible, oleautomation]" % ids[name],
                "    interface %s : %s {};" % (name, interfaces[name]["base"]),
                "", "    [uuid(%s)]" % constants["CLSID_" + cls], "    coclass %s {" % cls,
                "        [default] interface %s;" % name, "        interface I%s;" % cls, "    };"]
    out.append("}")
    return out


def main():
    if len(sys.argv) < 4:
        sys.exit("usage: generate_idl.py HOST_IDL MODULE_IDL HEADER...")
    try:
        parsed = parse(sys.argv[3:])
        interfaces, order, ids, constants, versions = parsed
        host = host_library(*parsed)
        module = module_library(interfaces, order, ids, constants)
    except (Fail, KeyError) as failure:
        sys.exit("generate_idl.py: %s" % failure)
    for path, lines in ((sys.argv[1], host), (sys.argv[2], module)):
        with open(path, "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
