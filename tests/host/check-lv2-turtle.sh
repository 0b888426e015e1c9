#!/usr/bin/env bash
# check-lv2-turtle.sh <bundle folder> <plug-in URI> <version>
#
# Validates the Turtle files of the built LV2 bundle against the installed LV2
# schemas with Debian's lv2_validate (sord_validate over the schema
# bundles of lv2-dev), and checks the identity the bundle declares.
#
# sord_validate exits 0 even when a file does not parse, so its report is read
# instead: every error fails the check except the few kinds that JUCE 7.0.5's
# LV2 wrapper writes into every bundle, listed below.
set -euo pipefail

bundle="$1"
uri="$2"
version="$3"

for tool in lv2_validate sord_validate; do
    if ! command -v "$tool" > /dev/null; then
        echo "FAIL: $tool not found (Debian packages lv2-dev and sordi)"
        exit 1
    fi
done

fail() {
    echo "FAIL: $*"
    exit 1
}

# The identity hosts store in their projects, and the version they show.
grep -qxF "<$uri>" "$bundle/manifest.ttl" || fail "manifest.ttl does not name <$uri>"
grep -qF "doap:revision \"$version\"" "$bundle/dsp.ttl" || fail "dsp.ttl does not give version $version"
# An empty IRI would name the Turtle file as the maker's homepage or mailbox.
! grep -qE "foaf:(homepage|mbox) <>" "$bundle/dsp.ttl" || fail "dsp.ttl gives an empty homepage or mailbox"

# Its exit status tells only whether it counted errors, so the report decides.
report="$(cd "$bundle" && lv2_validate manifest.ttl dsp.ttl ui.ttl 2>&1 || true)"
grep -q "^Found [0-9]* errors among" <<< "$report" || fail "lv2_validate did not finish: $report"

# One line per error: its message, then subject, property and object.
errors="$(awk '
    /^error/ { if (record != "") print record; record = $0; next }
    /^[ \t]+[^ \t]/ { if (record != "") { sub(/^[ \t]+/, ""); record = record " " $0 }; next }
    /^[ \t]*$/ { next }
    { if (record != "") print record; record = "" }
    END { if (record != "") print record }' <<< "$report")"

u="$(printf '%s' "$uri" | sed 's/[.[\*^$]/\\&/g')"
known=(
    # Discrete parameters are marked as enumerations with a port property.
    "^error: Subject not in domain <http://lv2plug.in/ns/lv2core#Port> $u:[A-Za-z0-9_]+ http://lv2plug.in/ns/lv2core#portProperty http://lv2plug.in/ns/lv2core#enumeration$"
    # The maintainer and release are given on the plug-in, which the schemas
    # do not declare a project.
    "^error: Subject not in domain <http://usefulinc.com/ns/doap#Project> $u http://usefulinc.com/ns/doap#(maintainer|release) b[0-9]+$"
    # The editor lists a feature among its extension data and the other way round.
    "^error: Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData> $u:UI http://lv2plug.in/ns/lv2core#extensionData http://lv2plug.in/ns/extensions/ui#noUserResize$"
    "^error: Object not in range <http://lv2plug.in/ns/lv2core#Feature> $u:UI http://lv2plug.in/ns/lv2core#optionalFeature http://lv2plug.in/ns/ext/options#interface$"
    # The program preset stores its index under a property of the wrapper's own.
    "^error: (Use of undefined property|Property <$u:Program> has no label) b[0-9]+ $u:Program 0$"
)
remaining="$errors"
for pattern in "${known[@]}"; do
    remaining="$(grep -Ev -- "$pattern" <<< "$remaining" || true)"
done

if [ -n "$remaining" ]; then
    echo "$remaining"
    fail "lv2_validate found errors in the bundle's Turtle"
fi
echo "LV2 Turtle of <$uri> valid apart from $(grep -c . <<< "$errors" || true) known errors of JUCE's wrapper"
