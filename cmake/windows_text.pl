#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Makes the text files of the Windows packages read as a Windows user opens them: in the
# installer's licence box, 80 characters wide, and in Notepad. Every line ends in CR LF. With
# --wrap, each line longer than 80 characters is broken at its last space that fits, the rest
# indented as the line was (a word longer than a line is left whole): for the licence texts, laid
# out by their authors, some a paragraph to a line. With --reflow as well, the lines of a
# paragraph (lines that begin at the margin, one after another) are first joined, so that a
# paragraph of varying words breaks evenly. With --prose instead, only the lines that begin at
# the margin are broken, and indented ones are kept as they were laid out: for a readme whose
# indented lines are tables and commands to copy into a Command Prompt, which would not run
# broken in two. With --markdown instead, for the documents written in Markdown (the README and
# the guides): each paragraph and each list item is joined and broken to the width, a list
# item's lines under its text, while fenced code, tables, headings, rules, HTML and code indented
# by four spaces stay as they are. The files are UTF-8 and are rewritten in place.
#   windows_text.pl [--wrap [--reflow] | --prose | --markdown] FILE...
use strict;
use warnings;

my $width = 80;

sub wrapped {
    my ($line) = @_;
    my @out;
    my ($indent) = $line =~ /^(\s*)/;
    while (length($line) > $width) {
        my $cut = rindex($line, ' ', $width);
        # A break inside the indentation would only move the word.
        $cut = index($line, ' ', $width) if $cut <= length($indent);
        last if $cut < 0;
        my $rest = substr($line, $cut);
        $rest =~ s/^ +//;
        last if $rest eq '';
        push @out, substr($line, 0, $cut) =~ s/ +$//r;
        $line = $indent . $rest;
    }
    push @out, $line;
    return @out;
}

my ($wrap, $reflow, $prose, $markdown) = (0, 0, 0, 0);
while (@ARGV && $ARGV[0] =~ /^--/) {
    my $option = shift @ARGV;
    if ($option eq '--wrap') { $wrap = 1 }
    elsif ($option eq '--reflow') { $reflow = 1 }
    elsif ($option eq '--prose') { $prose = 1 }
    elsif ($option eq '--markdown') { $markdown = 1 }
    else { die "unknown option $option\n" }
}

# Joins each line that begins at the margin to the one before it when that one does too.
sub reflowed {
    my @out;
    for my $line (@_) {
        if (@out && $line =~ /^\S/ && $out[-1] =~ /^\S/) {
            $out[-1] .= " $line";
        } else {
            push @out, $line;
        }
    }
    return @out;
}

# Markdown's paragraphs and list items laid out again; see --markdown above.
sub markdown {
    my (@out, @words);
    my ($first, $rest) = ('', '');
    my $flush = sub {
        return unless @words;
        my $line = $first . shift @words;
        for my $word (@words) {
            if (length($line) + 1 + length($word) > $width) {
                push @out, $line;
                $line = $rest . $word;
            } else {
                $line .= " $word";
            }
        }
        push @out, $line;
        @words = ();
    };
    my $fenced = 0;
    for my $line (@_) {
        if ($line =~ /^\s*(```|~~~)/) {
            $flush->();
            $fenced = !$fenced;
            push @out, $line;
        } elsif ($fenced || $line =~ /^\s*$/ || $line =~ /^\s*[|#<]/
            || $line =~ /^\s*([-=*_])\1{2,}\s*$/ || (!@words && $line =~ /^ {4}/)) {
            $flush->();
            push @out, $line;
        } elsif ($line =~ /^(\s*)((?:[-*+]|\d+\.)\s+)(.*)$/) {
            $flush->();
            ($first, $rest) = ("$1$2", $1 . (' ' x length($2)));
            push @words, split(' ', $3);
        } else {
            ($first, $rest) = ($line =~ /^(\s*)/) x 2 unless @words;
            push @words, split(' ', $line);
        }
    }
    $flush->();
    return @out;
}

for my $file (@ARGV) {
    open(my $in, '<:raw', $file) or die "$file: $!\n";
    my $text = do { local $/; <$in> };
    close $in;
    utf8::decode($text) or die "$file is not UTF-8\n";
    $text =~ s/\r\n/\n/g;
    my $ends_in_newline = $text =~ /\n\z/;
    my @lines = split /\n/, $text, -1;
    pop @lines if $ends_in_newline;
    @lines = reflowed(@lines) if $reflow;
    @lines = map { wrapped($_) } @lines if $wrap;
    @lines = map { /^\s/ ? $_ : wrapped($_) } @lines if $prose;
    @lines = markdown(@lines) if $markdown;
    my $out = join('', map { "$_\r\n" } @lines);
    utf8::encode($out);
    open(my $fh, '>:raw', $file) or die "$file: $!\n";
    print {$fh} $out or die "$file: $!\n";
    close $fh or die "$file: $!\n";
}
