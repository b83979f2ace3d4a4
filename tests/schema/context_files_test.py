#!/usr/bin/python3
"""The generated JSON Schemas accept the product's and the test application's files, and refuse
files the context compiler refuses (so editors flag the same faults the build does).

usage: context_files_test.py <source dir> <product schema dir> <test app schema dir>
                             <every-setting schema dir>
"""
import copy
import glob
import json
import os
import sys

import jsonschema


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def validator(schema_dir, kind):
    schema = load(os.path.join(schema_dir, kind + ".schema.json"))
    jsonschema.Draft7Validator.check_schema(schema)
    return jsonschema.Draft7Validator(schema)


def main():
    source, product_schemas, test_schemas, every_schemas = sys.argv[1:5]
    failures = []

    def expect_valid(check, path):
        errors = [e.message for e in check.iter_errors(load(path))]
        if errors:
            failures.append("%s: %s" % (path, "; ".join(errors)))

    def expect_invalid(check, what, document):
        if check.is_valid(document):
            failures.append("accepted " + what)

    product_config = validator(product_schemas, "config")
    product_capability = validator(product_schemas, "capability")
    expect_valid(product_config, os.path.join(source, "app", "app.json"))
    for path in sorted(glob.glob(os.path.join(source, "app", "capabilities", "*.json"))):
        expect_valid(product_capability, path)

    test_config = validator(test_schemas, "config")
    test_capability = validator(test_schemas, "capability")
    test_permissions = validator(test_schemas, "plugin-permissions")
    expect_valid(test_config, os.path.join(source, "tests", "app", "app.json"))
    capabilities = sorted(glob.glob(os.path.join(source, "tests", "app", "capabilities", "*.json")))
    if not capabilities:
        failures.append("the test application has no capability file")
    for path in capabilities:
        expect_valid(test_capability, path)
    for path in sorted(glob.glob(os.path.join(source, "tests", "app", "permissions", "*.json"))):
        expect_valid(test_permissions, path)

    # A configuration that uses every setting, in every form the compiler takes.
    expect_valid(validator(every_schemas, "config"), os.path.join(source, "tests", "context", "app.json"))
    for path in sorted(glob.glob(os.path.join(source, "tests", "context", "capabilities", "*.json"))):
        expect_valid(validator(every_schemas, "capability"), path)

    config = load(os.path.join(source, "app", "app.json"))
    bad = copy.deepcopy(config)
    bad["app"]["windows"][0]["widht"] = 1
    expect_invalid(product_config, "an unknown window option", bad)
    bad = copy.deepcopy(config)
    bad["app"]["windows"][0]["width"] = "wide"
    expect_invalid(product_config, "a window width that is a string", bad)
    bad = copy.deepcopy(config)
    bad["productNmae"] = "x"
    expect_invalid(product_config, "an unknown top-level key", bad)
    bad = copy.deepcopy(config)
    bad["identifier"] = "not a domain"
    expect_invalid(product_config, "an identifier that is not reverse-domain", bad)

    capability = load(capabilities[0])
    bad = copy.deepcopy(capability)
    bad["permissions"] = ["core:window:allow-set-titel"]
    expect_invalid(test_capability, "an unknown permission", bad)
    bad = copy.deepcopy(capability)
    del bad["identifier"]
    expect_invalid(test_capability, "a capability without identifier", bad)
    # The product's catalogue has no test plugin.
    expect_invalid(product_capability, "a permission of a plugin the product lacks", capability)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
