#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (C) 2026 Kelvaro developers <kelvaro-devel@example.org>

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: info
short_description: Read the configuration of a DICOM PostScript print server
version_added: 1.0.0
description:
  - Reads the configuration file of a print server with C(kelvaroctl show --json) and the check made before a save
    with C(kelvaroctl check --json) on the managed host, and returns both, also as the fact C(kelvaro_config).
  - Changes nothing.
author:
  - Kelvaro developers (@kelvaro)
extends_documentation_fragment:
  - kelvaro.printserver.kelvaroctl
options:
  path:
    description:
      - The configuration file on the managed host.
    type: path
    required: true
notes:
  - Supports check mode; it never changes anything.
seealso:
  - module: kelvaro.printserver.config
'''

EXAMPLES = r'''
- name: Read the print server's configuration
  kelvaro.printserver.info:
    path: /srv/print/config.cfg
  register: print_server

- name: Every printer's AE title and address
  ansible.builtin.debug:
    msg: "{{ item.PrinterAETitle }} at {{ item.PrinterAddress }}"
  loop: "{{ print_server.config.printers }}"

- name: Fail when the check before a save finds errors
  ansible.builtin.assert:
    that: kelvaro_config.check.errors == 0
'''

RETURN = r'''
config:
  description:
    - Every setting (C(settings), by the file's keys) and entry (C(printers), C(paperSizes), C(headers)) of the
      file, as C(kelvaroctl show --json) gives them; the lists' items use the keys that
      M(kelvaro.printserver.config) takes.
  returned: always
  type: dict
  sample: {"settings": {"Port": 104, "ServerAETitle": "PRINTSCP"}, "printers": [], "paperSizes": [], "headers": []}
check:
  description: The check made before a save, with its C(errors) and C(warnings) counted and its C(findings) listed.
  returned: always
  type: dict
  sample: {"errors": 0, "warnings": 1, "findings": [{"severity": "warning", "page": "Printer", "text": "..."}]}
ansible_facts:
  description: The same as the fact C(kelvaro_config), with I(config) and I(check) in it.
  returned: always
  type: dict
  contains:
    kelvaro_config:
      description: I(config) with I(check) as its member C(check).
      type: dict
      returned: always
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.kelvaro.printserver.plugins.module_utils.kelvaroctl import (
    COMMON_ARGUMENT_SPEC, EXIT_FAILED, EXIT_OK, failure_text, json_answer, run_kelvaroctl)


def main():
    module = AnsibleModule(argument_spec=dict(COMMON_ARGUMENT_SPEC), supports_check_mode=True)

    rc, out, err, command = run_kelvaroctl(module, ['show', '--json'])
    if rc != EXIT_OK:
        module.fail_json(msg=failure_text({}, err), rc=rc, stderr=err, cmd=command)
    config = json_answer(module, rc, out, err, command)
    config.pop('file', None)

    # Errors of the check are what it reports (status 1), not a failure to read it.
    rc, out, err, command = run_kelvaroctl(module, ['check', '--json'])
    if rc not in (EXIT_OK, EXIT_FAILED):
        module.fail_json(msg=failure_text({}, err), rc=rc, stderr=err, cmd=command)
    check = json_answer(module, rc, out, err, command)
    check.pop('file', None)

    facts = dict(config)
    facts['check'] = check
    module.exit_json(changed=False, config=config, check=check, ansible_facts=dict(kelvaro_config=facts))


if __name__ == '__main__':
    main()
