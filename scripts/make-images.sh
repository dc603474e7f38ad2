#!/usr/bin/env bash
# Redraws every PNG in resources/images from the drawing code in resources/images-src.
# Run by hand after changing the drawings; the build only uses the PNGs.
# Needs the Debian packages python3-cairo, python3-pil and fonts-dejavu-core.
# Usage: scripts/make-images.sh [--sheet /tmp/contact-sheet.png]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exec /usr/bin/python3 -B "$root/resources/images-src/make_images.py" "$root/resources/images" "$@"
