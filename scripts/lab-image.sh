#!/usr/bin/env bash
# The lab machine's boot files, made from Debian packages only and kept for the next run:
#
#   scripts/lab-image.sh OUT_DIR
#
# OUT_DIR/vmlinuz        the kernel of the linux-image-*-amd64 package that linux-image-amd64
#                        depends on (fetched with apt-get download, unpacked with dpkg-deb)
# OUT_DIR/initramfs.gz   busybox-static, the modules for virtio, 9p, xhci and the USB-serial
#                        adapters with their depmod index and their list (/modules, loaded
#                        in that order), and tests/lab/guest/init as /init
#
# The kernel is fetched only when OUT_DIR has none; the initramfs is made again when it is
# missing or older than the init script or this script.
set -euo pipefail
export PATH="$PATH:/usr/sbin:/sbin"  # depmod, for a user whose path lacks them

here="$(cd "$(dirname "$0")" && pwd)"
init="$here/../tests/lab/guest/init"
out="$(mkdir -p "$1" && cd "$1" && pwd)"
modules=(virtio_pci virtio_console 9pnet_virtio 9p xhci_pci usbserial ftdi_sio cp210x pl2303
         ch341)

kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        awk '/Depends: linux-image-[0-9]/ { print $2; exit }'
}

fetch_kernel() {
    local package
    package="$(kernel_package)"
    if [ -z "$package" ]; then
        apt-get update -qq
        package="$(kernel_package)"
    fi
    [ -n "$package" ] || { echo "lab-image: apt-cache knows no linux-image-amd64" >&2; exit 1; }
    echo "lab-image: fetching $package"
    rm -rf "$out/download" "$out/kernel"
    mkdir -p "$out/download"
    # apt's download user cannot write to a folder it does not own; fetch as the caller.
    # The package lists may name a version the archive no longer has: read them anew once.
    (cd "$out/download" && apt-get download -o APT::Sandbox::User="$(id -un)" "$package") || {
        apt-get update -qq
        package="$(kernel_package)"
        (cd "$out/download" && apt-get download -o APT::Sandbox::User="$(id -un)" "$package")
    }
    dpkg-deb -x "$out"/download/*.deb "$out/kernel"
    rm -rf "$out/download"
    local version
    version="$(ls "$out/kernel/lib/modules")"
    depmod -b "$out/kernel" "$version"
    cp "$out/kernel/boot/vmlinuz-$version" "$out/vmlinuz"
}

make_initramfs() {
    local version root
    version="$(ls "$out/kernel/lib/modules")"
    root="$out/initramfs"
    rm -rf "$root"
    mkdir -p "$root"/{bin,dev,proc,sys,host} "$root/lib/modules/$version"
    cp /bin/busybox "$root/bin/busybox"
    cp "$init" "$root/init"
    chmod 755 "$root/init"
    local from="$out/kernel/lib/modules/$version"
    cp "$from"/modules.{order,builtin,builtin.modinfo} "$root/lib/modules/$version/"
    local module file
    for module in "${modules[@]}"; do
        modprobe -d "$out/kernel" -S "$version" --show-depends "$module" |
            awk '$1 == "insmod" { print $2 }' |
            while read -r file; do
                mkdir -p "$root/$(dirname "${file#"$out/kernel"}")"
                cp "$file" "$root/${file#"$out/kernel"}"
            done
    done
    depmod -b "$root" "$version"
    printf '%s\n' "${modules[@]}" >"$root/modules"
    (cd "$root" && find . | busybox cpio -o -H newc 2>/dev/null) | gzip -1 >"$out/initramfs.gz.new"
    mv "$out/initramfs.gz.new" "$out/initramfs.gz"
    rm -rf "$root"
}

[ -f "$out/vmlinuz" ] && [ -d "$out/kernel/lib/modules" ] || fetch_kernel
if [ ! -f "$out/initramfs.gz" ] || [ "$init" -nt "$out/initramfs.gz" ] ||
    [ "$0" -nt "$out/initramfs.gz" ]; then
    make_initramfs
fi
