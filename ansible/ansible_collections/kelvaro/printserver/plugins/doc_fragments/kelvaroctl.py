# -*- coding: utf-8 -*-
# Copyright (C) 2026 Kelvaro developers <kelvaro-devel@example.org>

from __future__ import absolute_import, division, print_function
__metaclass__ = type


class ModuleDocFragment(object):
    """What every module of the collection needs and takes to find kelvaroctl."""

    DOCUMENTATION = r'''
requirements:
  - kelvaroctl on the managed host
options:
  kelvaroctl:
    description:
      - The C(kelvaroctl) program on the managed host, found on the C(PATH) when it is a name without C(/).
    type: str
    default: kelvaroctl
'''
