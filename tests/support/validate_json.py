# Checks JSON documents against a JSON Schema with a validator made for it (Debian's
# python3-jsonschema): the schema itself first, then every document, each fault printed.
#   python3 validate_json.py SCHEMA DOCUMENT...
# Status 0 when all hold, 1 when a document does not, 2 when the schema is no schema.
import json
import sys

import jsonschema

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
validator_class = jsonschema.validators.validator_for(schema)
try:
    validator_class.check_schema(schema)
except jsonschema.exceptions.SchemaError as e:
    print(f"{sys.argv[1]}: {e.message}")
    sys.exit(2)
validator = validator_class(schema)
faults = 0
for path in sys.argv[2:]:
    with open(path, encoding="utf-8") as f:
        document = json.load(f)
    for error in validator.iter_errors(document):
        where = "/".join(str(p) for p in error.absolute_path)
        print(f"{path}: /{where}: {error.message}")
        faults += 1
sys.exit(1 if faults else 0)
