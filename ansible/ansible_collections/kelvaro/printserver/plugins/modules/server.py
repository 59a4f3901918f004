#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright (C) 2026 Kelvaro developers <kelvaro-devel@example.org>

from __future__ import absolute_import, division, print_function
__metaclass__ = type

DOCUMENTATION = r'''
---
module: server
short_description: Restart a DICOM PostScript print server and check that it answers
version_added: 1.0.0
description:
  - With I(state=restarted), restarts the print server of a configuration file with C(kelvaroctl restart) on the
    managed host, which stops the server and runs its start script in the file's folder, then waits until the
    server answers a DICOM verification (C-ECHO). Meant as a handler notified by M(kelvaro.printserver.config).
  - With I(echo=true), asks the server for a DICOM verification (C(kelvaroctl echo)) and fails when it does not
    answer.
author:
  - Kelvaro developers (@kelvaro)
extends_documentation_fragment:
  - kelvaro.printserver.kelvaroctl
options:
  path:
    description:
      - The configuration file on the managed host; a restart needs it to be named C(config.cfg), with the
        server's start script beside it.
    type: path
    required: true
  state:
    description:
      - C(restarted) restarts the server (always a change).
    type: str
    choices: [restarted]
  echo:
    description:
      - Check that the server answers a DICOM verification on the configured C(Port) and C(ServerAETitle).
    type: bool
    default: false
  timeout:
    description:
      - How long to wait for the server to answer, in seconds (1 to 3600).
    type: int
    default: 30
notes:
  - Supports check mode; a restart is then reported as a change and not made, the verification is made.
seealso:
  - module: kelvaro.printserver.config
'''

EXAMPLES = r'''
# In a role's handlers/main.yml
- name: Restart the print server
  kelvaro.printserver.server:
    path: /srv/print/config.cfg
    state: restarted

- name: The print server answers
  kelvaro.printserver.server:
    path: /srv/print/config.cfg
    echo: true
    timeout: 10
'''

RETURN = r'''
restart:
  description: What C(kelvaroctl restart) printed (the servers stopped, the script started, the answer).
  returned: when I(state=restarted) outside check mode
  type: str
  sample: "The server answered the C-ECHO after 1.2 s."
echo:
  description: The answer of C(kelvaroctl echo --json) (C(host), C(port), C(aeTitle), C(outcome), C(elapsedMs), C(message)).
  returned: when I(echo=true)
  type: dict
  sample: {"host": "127.0.0.1", "port": 11112, "aeTitle": "PRINTSCP", "outcome": "answered", "message": "..."}
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.kelvaro.printserver.plugins.module_utils.kelvaroctl import (
    COMMON_ARGUMENT_SPEC, EXIT_OK, failure_text, json_answer, run_kelvaroctl)


def main():
    argument_spec = dict(COMMON_ARGUMENT_SPEC)
    argument_spec.update(
        state=dict(type='str', choices=['restarted']),
        echo=dict(type='bool', default=False),
        timeout=dict(type='int', default=30),
    )
    module = AnsibleModule(argument_spec=argument_spec, supports_check_mode=True,
                           required_one_of=[['state', 'echo']])
    timeout = module.params['timeout']
    if timeout < 1 or timeout > 3600:
        module.fail_json(msg='timeout must be from 1 to 3600 seconds, not %d' % timeout)

    result = dict(changed=False)
    if module.params['state'] == 'restarted':
        result['changed'] = True
        if not module.check_mode:
            rc, out, err, command = run_kelvaroctl(module, ['restart', '--timeout', str(timeout)])
            if rc != EXIT_OK:
                module.fail_json(msg=failure_text({}, err or out), rc=rc, stdout=out, stderr=err, cmd=command,
                                 changed=True)
            result['restart'] = out
    if module.params['echo']:
        rc, out, err, command = run_kelvaroctl(module, ['echo', '--json', '--timeout', str(timeout)])
        answer = json_answer(module, rc, out, err, command)
        result['echo'] = answer
        if rc != EXIT_OK:
            result.update(msg=answer.get('message') or failure_text({}, err), rc=rc, cmd=command)
            module.fail_json(**result)
    module.exit_json(**result)


if __name__ == '__main__':
    main()
