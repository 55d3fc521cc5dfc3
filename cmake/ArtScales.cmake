# SPDX-License-Identifier: MIT
# The scales, in percent, at which both builds carry their pictures made at build time:
# at these a program shows them as they are, at any other it makes its own.
set(mofunews_art_scales 100 125 150 175 200 250 300)
