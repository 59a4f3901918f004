# -*- coding: utf-8 -*-
# Copyright (C) 2026 Kelvaro developers <kelvaro-devel@example.org>
"""Running kelvaroctl on the managed host for the modules of kelvaro.printserver."""

from __future__ import absolute_import, division, print_function
__metaclass__ = type

import json

# Exit statuses of kelvaroctl.
EXIT_OK = 0
EXIT_FAILED = 1
EXIT_USAGE = 2
EXIT_WOULD_CHANGE = 3

# The options every module of the collection takes.
COMMON_ARGUMENT_SPEC = dict(
    path=dict(type='path', required=True),
    kelvaroctl=dict(type='str', default='kelvaroctl'),
)


def run_kelvaroctl(module, args, data=None):
    """Runs kelvaroctl on the configuration file the module names, with an argument vector (no
    shell); data goes to its standard input. Returns (rc, stdout, stderr, command)."""
    program = module.params['kelvaroctl']
    if '/' not in program:
        program = module.get_bin_path(program, required=True)
    command = [program, '--config', module.params['path']] + list(args)
    rc, out, err = module.run_command(command, data=data)
    return rc, out, err, command


def json_answer(module, rc, out, err, command):
    """The one JSON object a kelvaroctl --json command prints; the module fails when there is none."""
    try:
        answer = json.loads(out)
    except ValueError:
        module.fail_json(msg='kelvaroctl gave no JSON answer: %s' % (err.strip() or out.strip()),
                         rc=rc, stdout=out, stderr=err, cmd=command)
    if not isinstance(answer, dict) and not isinstance(answer, list):
        module.fail_json(msg='kelvaroctl gave an answer of an unexpected form', rc=rc, stdout=out,
                         stderr=err, cmd=command)
    return answer


def failure_text(answer, err):
    """What kelvaroctl said when it refused or failed: its errors, else its standard error."""
    errors = answer.get('errors') if isinstance(answer, dict) else None
    if errors:
        return ' '.join(errors)
    lines = [line[len('kelvaroctl: '):] if line.startswith('kelvaroctl: ') else line
             for line in err.splitlines() if line.strip()]
    return ' '.join(lines) or 'kelvaroctl failed'
