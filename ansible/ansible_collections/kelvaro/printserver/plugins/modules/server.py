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
    managed host, then waits until the server answers a DICOM verification (C-ECHO). Meant as a handler notified
    by M(kelvaro.printserver.config).
  - The restart first checks the start script C(MORVIDA.bat) beside the configuration file. A script that anyone
    but root and the remote user could change (it, or a folder above it, of another owner, or writable by its
    group or others) is refused before anything is stopped; the host then fails with kelvaroctl's message, which
    says how to fix it.
  - It then stops the servers (C(tcpsrv.exe)) whose working folder is the configuration file's folder, each asked
    to end (SIGTERM) and killed (SIGKILL) only when it has not ended after 10 seconds, and runs the start script
    there. Servers of other folders are left running and returned in RV(left_running), unless I(all=true).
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
  all:
    description:
      - With I(state=restarted), stop every C(tcpsrv.exe) on the managed host first, also the servers of other
        configuration folders (C(kelvaroctl restart --all)).
    type: bool
    default: false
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

- name: Restart, stopping the servers of every folder on the host first
  kelvaro.printserver.server:
    path: /srv/print/config.cfg
    state: restarted
    all: true

- name: The print server answers
  kelvaro.printserver.server:
    path: /srv/print/config.cfg
    echo: true
    timeout: 10
'''

RETURN = r'''
script:
  description: The start script that was run (or refused), its full path.
  returned: when I(state=restarted) outside check mode
  type: str
  sample: /srv/print/MORVIDA.bat
stopped:
  description:
    - The servers the restart stopped, each with its process id C(pid), its working folder C(folder) and C(how)
      it ended, C(ended) (after SIGTERM), C(killed) (SIGKILL, after 10 seconds) or C(not stopped) (it could not be
      signalled and still runs).
  returned: when I(state=restarted) outside check mode
  type: list
  elements: dict
  sample: [{"pid": 4242, "folder": "/srv/print", "how": "ended"}]
left_running:
  description:
    - The servers of other folders, left running (C(pid), and C(folder), null when it cannot be read); empty with
      I(all=true).
  returned: when I(state=restarted) outside check mode
  type: list
  elements: dict
  sample: [{"pid": 4343, "folder": "/srv/print2"}]
echo:
  description:
    - The answer of the DICOM verification (C(host), C(port), C(aeTitle), C(outcome), C(elapsedMs), C(attempts),
      C(reason), C(message)), after the restart or for I(echo=true).
  returned: when I(echo=true), or when I(state=restarted) started the server outside check mode
  type: dict
  sample: {"host": "127.0.0.1", "port": 11112, "aeTitle": "PRINTSCP", "outcome": "answered", "message": "..."}
'''

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.kelvaro.printserver.plugins.module_utils.kelvaroctl import (
    COMMON_ARGUMENT_SPEC, EXIT_OK, failure_text, json_answer, run_kelvaroctl)


def restart(module, timeout, result):
    """kelvaroctl restart --json; fails the host with kelvaroctl's message when the restart was
    refused or the server did not answer."""
    args = ['restart', '--json', '--timeout', str(timeout)]
    if module.params['all']:
        args.append('--all')
    rc, out, err, command = run_kelvaroctl(module, args)
    if rc != EXIT_OK and not out.strip():
        # Ended before the restart began (no such file, not config.cfg): nothing was stopped.
        module.fail_json(msg=failure_text({}, err), rc=rc, stderr=err, cmd=command, changed=False)
    answer = json_answer(module, rc, out, err, command)
    result.update(script=answer.get('script'), stopped=answer.get('stopped', []),
                  left_running=answer.get('leftRunning', []))
    if answer.get('echo') is not None:
        result['echo'] = answer['echo']
    if rc != EXIT_OK:
        # A start script refused before anything was stopped changed nothing.
        result['changed'] = bool(answer.get('started')) or bool(result['stopped'])
        result.update(msg=failure_text(answer, err), rc=rc, cmd=command)
        module.fail_json(**result)


def main():
    argument_spec = dict(COMMON_ARGUMENT_SPEC)
    argument_spec.update(
        state=dict(type='str', choices=['restarted']),
        all=dict(type='bool', default=False),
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
            restart(module, timeout, result)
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
