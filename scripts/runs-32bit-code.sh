#!/usr/bin/env bash
# Exits 0 when this machine's kernel runs 32-bit (i386) Linux programs, as 32-bit Wine needs;
# 1 when it refuses them (kernels built with ia32 emulation off answer "Exec format error").
# The probe is a 96-byte i386 program that only calls exit(42).
set -u
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
base64 -d > "$probe" <<'ELF'
f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAAAAAAAIAECACABAhgAAAAYAAAAAUAAAAAEAAAuAEAAAC7KgAAAM2A
ELF
chmod +x "$probe"
"$probe" 2>/dev/null
[ $? -eq 42 ]
