# The plots of scripts/bench, from the tab-separated rows it writes into `dir` (given with -e):
# frames.tsv (layout, viewer ms, raw-GL ms, ratio, mode, then with samples=4: viewer ms, raw-GL
# multisample ms, their ratio, raw multisample over raw without samples),
# latency.tsv (layout, ms, from, to), reinitialize.tsv (bits, count, size, MB, ms) and
# ratios.tsv (profile, operation, size, texels, ratio, p25, p75, layout: the profile rows'
# rebuilds, reads and call loop, small and large). A file that is missing or empty (a filtered
# run) gives no plot.
set terminal pngcairo size 1000,560 font "sans,10"
set datafile separator "\t"
set grid ytics
set key top left

has(name) = system("test -s '" . dir . "/" . name . "' && echo yes") eq "yes"

if (has("frames.tsv")) {
    set output dir . "/frames.png"
    set title "Whole frame in each layout: the viewer and the same frame in raw GL, " . \
              "without and with samples=4"
    set ylabel "ms per frame (display, overlay, swap, glFinish)"
    set style data histograms
    set style histogram clustered gap 1
    set style fill solid 0.8 border -1
    set xtics rotate by -25 left
    set bmargin 9
    set rmargin 22
    set yrange [0:*]
    plot dir . "/frames.tsv" using 2:xticlabels(strcol(1) . " " . strcol(5)) title "viewer", \
         "" using 3 title "raw GL", \
         "" using 6 title "viewer, samples=4", \
         "" using 7 title "raw GL, samples=4"
    unset output
}

if (has("latency.tsv")) {
    set output dir . "/latency.png"
    set title "Space key to the end of the first frame, in the order the key cycles"
    set ylabel "ms from the key to the end of the new layout's first frame"
    set style data histograms
    set style histogram clustered gap 1
    set style fill solid 0.8 border -1
    set xtics rotate by -25 left
    set bmargin 9
    set rmargin 22
    set yrange [0:*]
    plot dir . "/latency.tsv" using 2:xticlabels("to " . strcol(1) . " " . strcol(4)) notitle
    unset output
}

if (has("reinitialize.tsv")) {
    set output dir . "/reinitialize.png"
    set title "reinitialize: time against the bytes the layout allocates " . \
              "(1, 2, 4, 8 color textures + depth, 256 x 192 to 4096 x 3072)"
    set xlabel "MB allocated"
    set ylabel "ms per reinitialize (glFinish included)"
    set logscale xy
    set xtics norotate
    unset bmargin
    set rmargin 4
    set autoscale
    set key top left
    # Small rebuilds cost far less per MB than large ones (on this machine, with glibc's default
    # allocator settings), and where the change comes varies from run to run between some 50
    # and 120 MB: the line is fitted from well above it.
    largeMB = 150.0
    perMB = 0.4
    set fit quiet
    set fit logfile "/dev/null"
    fit perMB * x dir . "/reinitialize.tsv" using ($4 >= largeMB ? $4 : NaN):5 via perMB
    set samples 400
    set print "-"
    print sprintf("reinitialize from %.0f MB up: %.2f ms per MB (least squares)", largeMB, perMB)
    plot dir . "/reinitialize.tsv" using ($1 == 8 ? $4 : NaN):5 with points pt 7 ps 1.2 \
             title "8-bit color", \
         "" using ($1 == 16 ? $4 : NaN):5 with points pt 5 ps 1.2 title "half float", \
         "" using ($1 == 32 ? $4 : NaN):5 with points pt 9 ps 1.4 title "float", \
         (x >= largeMB ? perMB * x : NaN) with lines dt 2 lw 1.5 \
             title sprintf("%.2f ms per MB (fitted from %.0f MB up)", perMB, largeMB)
    unset output
}

if (has("ratios.tsv")) {
    set output dir . "/ratios.png"
    unset logscale
    set logscale x 2
    set xlabel "size of the attachments (texels, logarithmic)"
    set ylabel "class over raw GL (median of the rounds' ratios; bars: p25 to p75)"
    set xtics norotate ("64 x 64" 4096, "128 x 128" 16384, "1024 x 768" 786432)
    set xrange [2048:1572864]
    set yrange [0:*]
    set key top right
    unset bmargin
    set rmargin 4
    ratiosTitle = "What the class adds to a call: rebuild, read and the call loop " . \
                  "(bind, begin, end) against raw GL, small beside large"
    set multiplot layout 1,2 title ratiosTitle
    do for [profile in "compatibility core"] {
        set title profile
        row(operation) = strcol(1) eq profile && strcol(2) eq operation ? column(4) : NaN
        plot dir . "/ratios.tsv" using (row("rebuild")):5:6:7 with yerrorbars pt 7 ps 1.2 \
                 title "rebuild", \
             "" using (row("readback")):5:6:7 with yerrorbars pt 5 ps 1.2 title "readback", \
             "" using (row("callLoop")):5:6:7 with yerrorbars pt 9 ps 1.6 title "call loop", \
             1 with lines dt 2 lc rgb "gray" title "raw GL"
    }
    unset multiplot
    unset output
}
