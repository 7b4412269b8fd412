#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Gives the uninstaller that makensis makes a description of its own: makensis writes the
# installer's version information into both, so Windows would call the uninstaller "setup" when
# it asks to run it elevated and in its properties. Run by psxpad.nsi's !uninstfinalize:
#   uninstaller_description.pl UNINSTALLER FROM TO
# FROM, the installer's FileDescription, becomes TO, which has as many characters, so that the
# version resource keeps its layout; the checksum that the uninstaller checks before it runs
# (CRC-32 of everything after the first 512 bytes, up to the checksum) is computed again. Only
# perl-base is used, which every Debian has.
use strict;
use warnings;

my ($file, $from, $to) = @ARGV;
die "usage: $0 UNINSTALLER FROM TO\n" unless defined $to;
die "'$from' and '$to' differ in length\n" unless length($from) == length($to);
open(my $in, '<:raw', $file) or die "$file: $!\n";
my $data = do { local $/; <$in> };
close $in;

my @table = map {
    my $c = $_;
    $c = ($c & 1) ? (0xEDB88320 ^ ($c >> 1)) : ($c >> 1) for 1 .. 8;
    $c
} 0 .. 255;
sub crc32 {
    my ($bytes) = @_;
    my $crc = 0xFFFFFFFF;
    $crc = $table[($crc ^ $_) & 0xFF] ^ ($crc >> 8) for unpack('C*', $bytes);
    return $crc ^ 0xFFFFFFFF;
}

my $signature = index($data, pack('V', 0xDEADBEEF) . 'NullsoftInst');
die "$file has no installer header\n" if $signature < 4;
my $header = $signature - 4;
my $length = unpack('V', substr($data, $header + 24, 4));
my $crc_at = $header + $length - 4;
my $covered = sub { substr($data, 512, $crc_at - 512) };
die "$file: its checksum is not where it was expected\n"
    unless unpack('V', substr($data, $crc_at, 4)) == crc32($covered->());

# The strings of a version resource are UTF-16, little-endian, each ending in a 0.
sub utf16 { return pack('v*', unpack('U*', $_[0]), 0) }
my ($old, $new) = (utf16($from), utf16($to));
my $count = () = $data =~ /\Q$old\E/g;
die "$file holds '$from' $count times, not once\n" unless $count == 1;
$data =~ s/\Q$old\E/$new/;
substr($data, $crc_at, 4) = pack('V', crc32($covered->()));

open(my $out, '>:raw', $file) or die "$file: $!\n";
print {$out} $data or die "$file: $!\n";
close $out or die "$file: $!\n";
