#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (C) 2026 Kelvaro developers <kelvaro-devel@example.org>

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: config
short_description: Keep the configuration of a DICOM PostScript print server in a desired state
version_added: 1.0.0
description:
  - Brings the configuration file of a print server (C(config.cfg)) to the settings and entries given,
    with C(kelvaroctl apply) on the managed host, in one save that keeps the older file as a backup.
  - Every key and value is checked as Kelvaro's window checks it before anything is written; one refused
    key or value fails the host and leaves its file as it was.
  - When nothing changes, nothing is written and no backup is made.
  - Supports check mode (nothing is written; the task reports what would change) and diff mode (the change
    as a unified diff).
author:
  - Kelvaro developers (@kelvaro)
extends_documentation_fragment:
  - kelvaro.printserver.kelvaroctl
options:
  path:
    description:
      - The configuration file on the managed host. It must exist (C(kelvaroctl new) writes one with the defaults).
    type: path
    required: true
  settings:
    description:
      - The settings outside the lists, as C(kelvaroctl keys) names them (C(Port), C(ServerAETitle), C(PageSize), ...;
        letter case ignored), with their values as strings, numbers or booleans (C(true) and C(false) stand for
        C(YES) and C(NO)).
      - Settings not given keep their value.
    type: dict
  printers:
    description:
      - Printer entries, each a dictionary of the entry's keys (C(PrinterAETitle), C(Description), C(PrinterAddress),
        C(PrinterQueue), C(UseGrayGraduation), C(GrayGraduationFile), ...), matched by C(PrinterAETitle).
      - C(state) is C(present) (the default) or C(absent) (the entry is removed).
      - Fields not given keep their value in an entry that exists and take the defaults in a new one; a new entry
        needs C(Description), C(PrinterAddress) and C(PrinterQueue).
      - Entries not listed are left as they are.
    type: list
    elements: dict
  papers:
    description:
      - Paper sizes, each a dictionary of the paper size's keys (C(Name), C(Description), C(PaperLabel), C(HeaderName),
        C(SizeX), C(SizeY), C(SkipX), C(SkipY), C(OffsetX), C(OffsetY)), matched by C(Name), with C(state) as for
        I(printers). A new paper size needs C(SizeX) and C(SizeY).
    type: list
    elements: dict
  headers:
    description:
      - Header bitmaps, each a dictionary with C(Name) (stored in upper case) and C(IncludeFile), matched by C(Name),
        with C(state) as for I(printers).
    type: list
    elements: dict
  force:
    description:
      - Write a result that the check before a save finds errors in (no printer, no paper size, no print class, no
        server AE title, no valid default page size). Without it such a result fails the host and nothing is written.
    type: bool
    default: false
  wait:
    description:
      - How long to wait, in seconds (0 to 3600), for another save of the same file to end (an administrator's, or
        another play's). The file is read, changed and written under the lock of its saves; a save that does not
        end in time fails the host with "... is being saved by process N" and nothing is written.
    type: int
    default: 10
notes:
  - The file is read, changed and written by C(kelvaroctl); its texts are Windows-1252, so values must be texts that
    Windows-1252 can hold.
  - Notify a M(kelvaro.printserver.server) handler with I(state=restarted) to have the server read the new file.
seealso:
  - module: kelvaro.printserver.info
  - module: kelvaro.printserver.server
'''

EXAMPLES = r'''
- name: The DICOM settings and the printers of the site
  kelvaro.printserver.config:
    path: /srv/print/config.cfg
    settings:
      Port: 11112
      ServerAETitle: PRINTSCP
      Copies: 1
    printers:
      - PrinterAETitle: LASER1
        Description: Ward 3 laser
        PrinterAddress: 10.20.0.31
        PrinterQueue: lp
        UseGrayGraduation: true
        GrayGraduationFile: /srv/curves/laser1.grd
      - PrinterAETitle: OLDLASER
        state: absent
  notify: Restart the print server

- name: A film size and the default page size
  kelvaro.printserver.config:
    path: /srv/print/config.cfg
    papers:
      - Name: 14INX17IN
        SizeX: 1008
        SizeY: 1224
        PaperLabel: Film
    settings:
      PageSize: 14INX17IN
'''

RETURN = r'''
changed:
  description: Whether the file was changed (in check mode, whether it would be).
  returned: always
  type: bool
  sample: true
backup:
  description: The backup the older file became, when the file was written.
  returned: always
  type: str
  sample: /srv/print/config.bak
diff:
  description: The change as a unified diff, in diff mode.
  returned: when diff mode is on and the file changes
  type: dict
  sample: {"prepared": "--- config.cfg\n+++ config.cfg\n@@ -98 +98 @@\n-Port = 104\n+Port = 11112\n"}
warnings:
  description:
    - Values of the result that the server or the print clients cannot use and that the file did not have
      before (a graduation file that does not exist, an AE title DICOM does not allow, ...).
  returned: when there are any
  type: list
  elements: str
errors:
  description: Why the file was not written, when the task failed.
  returned: on failure
  type: list
  elements: str
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.kelvaro.printserver.plugins.module_utils.kelvaroctl import (
    COMMON_ARGUMENT_SPEC, EXIT_OK, EXIT_WOULD_CHANGE, failure_text, json_answer, run_kelvaroctl)

import json

LISTS = ('settings', 'printers', 'papers', 'headers')


def main():
    argument_spec = dict(COMMON_ARGUMENT_SPEC)
    argument_spec.update(
        settings=dict(type='dict'),
        printers=dict(type='list', elements='dict'),
        papers=dict(type='list', elements='dict'),
        headers=dict(type='list', elements='dict'),
        force=dict(type='bool', default=False),
        wait=dict(type='int', default=10),
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True)
    if module.params['wait'] < 0 or module.params['wait'] > 3600:
        module.fail_json(msg='wait must be from 0 to 3600 seconds, not %d' % module.params['wait'])

    state = dict((name, module.params[name]) for name in LISTS if module.params[name] is not None)
    args = ['apply', '-', '--json', '--diff', '--wait', str(module.params['wait'])]
    if module.check_mode:
        args.append('--check')
    if module.params['force']:
        args.append('--force')
    rc, out, err, command = run_kelvaroctl(module, args, data=json.dumps(state))
    answer = json_answer(module, rc, out, err, command)
    if rc not in (EXIT_OK, EXIT_WOULD_CHANGE):
        module.fail_json(msg=failure_text(answer, err), errors=answer.get('errors', []), rc=rc, stderr=err,
                         cmd=command)

    result = dict(changed=bool(answer.get('changed')), backup=answer.get('backup') or '')
    if answer.get('warnings'):
        result['warnings'] = answer['warnings']
    if module._diff and result['changed']:
        result['diff'] = dict(prepared=answer.get('diff', ''))
    module.exit_json(**result)


if __name__ == '__main__':
    main()
