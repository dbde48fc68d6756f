# Sourced by scripts/test and scripts/run: a private Wine prefix, an X display,
# a PulseAudio null sink and a persistent wineserver, all stopped again by
# winenv_stop. Never touches the user's own ~/.wine.

WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)

# 32-bit Wine, when installed, runs the 32-bit programs under qemu's emulation.
# Never call the plain `wine` then: it starts every program, 64-bit ones too,
# through this 32-bit loader first (a minute under emulation).
WINE32=/usr/lib/wine/wine

# A prefix made before 32-bit Wine was installed has no 32-bit side.
winenv_prefix_ready() {
  [ -f "$WINEPREFIX/.tarvel-ready" ] || return 1
  [ -x "$WINE32" ] && [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ] && return 1
  return 0
}

# winenv_start BUILD_DIR [own-display]
#   own-display: "xvfb" forces a private Xvfb; "auto" uses $DISPLAY when set.
winenv_start() {
  local build mode=${2:-xvfb}
  build=$(realpath -m "$1")
  export WINEPREFIX="$build/wineprefix"
  export WINEDEBUG=-all
  # No crash debugger: a test program that crashes fails at once instead of hanging.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"
  export TARVEL_RUNTIME="$build/runtime"
  mkdir -p "$TARVEL_RUNTIME"
  WINENV_PIDS=()

  if [ "$mode" = xvfb ] || [ -z "${DISPLAY:-}" ]; then
    local n
    for n in $(seq 90 140); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
      Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      WINENV_PIDS+=($!)
      export DISPLAY=":$n"
      local i
      for i in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
      WINENV_XVFB=1
      break
    done
  fi

  # PulseAudio with a null sink so that MCI plays in real time.
  export XDG_RUNTIME_DIR="$TARVEL_RUNTIME/xdg"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  if command -v pulseaudio >/dev/null; then
    HOME="$TARVEL_RUNTIME" pulseaudio -n --daemonize=no --exit-idle-time=-1 --system=false \
      -L "module-null-sink sink_name=nullsink" -L module-native-protocol-unix -L module-always-sink \
      >"$TARVEL_RUNTIME/pulse.log" 2>&1 &
    WINENV_PIDS+=($!)
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    local i
    for i in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.1; done
  fi

  if ! winenv_prefix_ready; then
    winenv_pristine "$build" || return 1
    rm -rf "$WINEPREFIX"
    cp -a --reflink=auto "$build/wineprefix-pristine" "$WINEPREFIX"
  fi
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
  winenv_trust_root "$build"
  winenv_cjk_font
  # Start Wine's services and the desktop now, detached from our output: started
  # later by a test, they would inherit its stdout and keep CTest waiting.
  "$WINE64" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
  "$WINE64" explorer.exe /desktop=shell,1024x768 </dev/null >/dev/null 2>&1 &
  sleep 1
}

# A prefix as wineboot makes it, with the desktop and the ".scr" class that the
# tests need and nothing that a test or a run leaves: <build>/wineprefix-pristine.
# The tests' prefix starts as a copy of it, and so does the prefix of a test that
# needs a machine where Tarvel was never installed. Made once per build folder.
winenv_pristine() {
  local pristine=$1/wineprefix-pristine started=$SECONDS
  (
    export WINEPREFIX=$pristine
    winenv_prefix_ready && exit 0
    if [ -x "$WINE32" ]; then echo "winenv: creating a Wine prefix with its 32-bit side (minutes)"; fi
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$WINE64" wineboot -i >/dev/null 2>&1 || true
    # Waits for the 32-bit half too, which wineboot leaves running under emulation.
    "$WINESERVER" -w
    # A virtual desktop gives hooks, hot keys and the tray icon real X input.
    "$WINE64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d shell /f >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /d 1024x768 /f >/dev/null 2>&1
    # Wine registers no .scr association; Windows does.
    "$WINE64" reg add 'HKCR\.scr' /ve /d scrfile /f >/dev/null 2>&1
    "$WINE64" reg add 'HKCR\scrfile\shell\open\command' /ve /d '"%1" %*' /f >/dev/null 2>&1
    "$WINE64" reg add 'HKCR\scrfile\shell\config\command' /ve /d '"%1"' /f >/dev/null 2>&1
    "$WINESERVER" -w
    touch "$WINEPREFIX/.tarvel-ready"
    if [ -x "$WINE32" ]; then echo "winenv: prefix ready after $((SECONDS - started)) s"; fi
  )
}

# The throw-away roots of a test build (<build>/signing/root.crt, which signs the
# programs, dated-root.crt whose validity reaches back for the time-stamp tests,
# and <build>/tls/ca.crt, which signs the update server's certificate) in the
# prefix's local-machine Root store, which Wine's chain building and its WinINet
# trust. The registry value is a serialized certificate: a property header (id 32,
# 1, length) and the DER bytes, under the certificate's SHA-1 thumbprint. A new
# root (a new build folder) is added beside the old ones.
winenv_trust_root() {
  local root thumb blob
  winenv_test_tls "$1" || return 1
  for root in "$1/signing/root.crt" "$1/signing/dated-root.crt" "$1/tls/ca.crt"; do
    [ -f "$root" ] || continue
    thumb=$(openssl x509 -in "$root" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')
    [ -f "$WINEPREFIX/.tarvel-root-$thumb" ] && continue
    blob=$(openssl x509 -in "$root" -outform DER | python3 -c '
import struct, sys
der = sys.stdin.buffer.read()
sys.stdout.write((struct.pack("<III", 32, 1, len(der)) + der).hex())')
    "$WINE64" reg add "HKLM\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\$thumb" \
      /v Blob /t REG_BINARY /d "$blob" /f >/dev/null 2>&1 &&
      touch "$WINEPREFIX/.tarvel-root-$thumb"
  done
}

# The update server's throw-away TLS material, made once per build folder in
# <build>/tls and never kept anywhere else:
#   ca.crt            the root the test prefixes trust
#   server.*          localhost (and 127.0.0.1), issued by that root
#   untrusted.*       localhost, issued by a root nobody trusts
#   wronghost.*       another host's name, issued by the trusted root
winenv_test_tls() {
  local dir=$1/tls name
  [ -f "$dir/.ready" ] && return 0
  rm -rf "$dir" && mkdir -p "$dir" || return 1
  (
    cd "$dir" || exit 1
    root() {
      openssl req -x509 -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.crt" -days 3650 \
        -subj "/CN=$2" -addext basicConstraints=critical,CA:TRUE \
        -addext keyUsage=critical,keyCertSign,cRLSign
    }
    leaf() {
      openssl req -new -newkey rsa:2048 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$2" &&
        printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$3" >"$1.ext" &&
        openssl x509 -req -in "$1.csr" -CA "$4.crt" -CAkey "$4.key" -CAcreateserial -days 3650 \
          -extfile "$1.ext" -out "$1.crt" && rm -f "$1.csr" "$1.ext"
    }
    root ca "Tarvel test TLS root" &&
      root other "Tarvel untrusted TLS root" &&
      leaf server localhost "DNS:localhost,IP:127.0.0.1" ca &&
      leaf untrusted localhost "DNS:localhost,IP:127.0.0.1" other &&
      leaf wronghost www.example.org "DNS:www.example.org" ca &&
      rm -f other.key ca.key *.srl
  ) >"$dir/make.log" 2>&1 || { echo "winenv: cannot make the test TLS material (see $dir/make.log)"; return 1; }
  touch "$dir/.ready"
}

# Japanese and Chinese texts in our dialogs and balloons: Wine's interface fonts
# hold no CJK glyphs, so they fall back to the CJK font that setup installs (as
# Windows links its own). Added once to a prefix, new or old.
winenv_cjk_font() {
  local file=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc face
  [ -f "$file" ] || return 0
  [ -f "$WINEPREFIX/.tarvel-cjk-font" ] && return 0
  for face in "Microsoft Sans Serif" "MS Sans Serif" "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
    "$WINE64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d "wqy-microhei.ttc,WenQuanYi Micro Hei" /f >/dev/null 2>&1 || return 0
  done
  touch "$WINEPREFIX/.tarvel-cjk-font"
}

winenv_stop() {
  [ -n "${WINEPREFIX:-}" ] && "$WINESERVER" -k >/dev/null 2>&1
  local p
  for p in "${WINENV_PIDS[@]:-}"; do
    [ -n "$p" ] && kill "$p" >/dev/null 2>&1
  done
  wait >/dev/null 2>&1 || true
}
